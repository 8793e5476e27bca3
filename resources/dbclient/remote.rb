# frozen_string_literal: true

# The client side of a database service: the HTTP interface of docs/database-service.md,
# answered as the same markup the local databases give. Every value from the user goes
# into the request URL as one encoded path segment or query parameter, never as text.

require 'json'
require 'net/http'
require 'uri'

module DatabaseClient
  class Remote
    OPEN_TIMEOUT = 30
    READ_TIMEOUT = 600
    NETWORK_ERRORS = [SystemCallError, IOError, SocketError, Net::OpenTimeout,
                      Net::ReadTimeout, OpenSSL::SSL::SSLError].freeze

    def initialize(location)
      @base = URI.parse(location.to_s)
      unless @base.is_a?(URI::HTTP) && @base.host && !@base.host.empty?
        raise Failure, "not a database service location: '#{location}'"
      end
    rescue URI::InvalidURIError
      raise Failure, "malformed location '#{location}'"
    end

    def run(method, arguments)
      return DatabaseClient.emit(list) if method == 'list'

      name = DatabaseClient.databank_name(arguments[0])
      case method
      when 'info' then DatabaseClient.emit(info(name))
      when 'fetch' then $stdout.write(fetch(name, arguments[1]))
      when 'query' then DatabaseClient.emit(query(name, arguments[1]))
      when 'blast' then DatabaseClient.emit(blast(name, arguments[1], $stdin.binmode.read))
      end
    end

    private

    def list
      databases = answer(get(%w[databases]))['databases']
      raise Failure, 'the service sent no database list' unless databases.is_a?(Array)

      databases.grep(Hash).flat_map { |record| ['!database', *values(record, latin1: true), ';'] }
    end

    def info(name)
      values(answer(get(['databases', name])), latin1: false)
    end

    def fetch(name, identifier)
      raise Failure, 'no entry identifier given' if identifier.nil? || identifier.empty?

      get(['databases', name, 'entries', identifier]).body.to_s.b
    end

    def query(name, text)
      raise Failure, 'the query has no words to look for' if text.to_s.strip.empty?

      result = answer(get(['databases', name, 'search'], q: text))
      hits = Array(result['hits']).grep(Hash)
      lines = hitcount(result, hits)
      hits.each do |hit|
        lines.push('!hit', *hit_values(hit, %w[identifier description database]),
                   ":score #{Integer(hit['score'] || 0, exception: false).to_i}", ';')
      end
      lines
    end

    def blast(name, program, residues)
      raise Failure, "unknown BLAST program '#{program}'" unless BLAST_PROGRAMS.include?(program)

      residues = residues.to_s.gsub(/\s+/, '')
      raise Failure, 'no query sequence on standard input' if residues.empty?

      result = answer(post(['databases', name, 'blast'], residues, program: program))
      hits = Array(result['hits']).grep(Hash)
      lines = hitcount(result, hits)
      hits.each do |hit|
        length = Integer(hit['length'] || 0, exception: false).to_i
        segments = Array(hit['hsps']).grep(Hash).filter_map do |hsp|
          segment(hsp, residues.length, length)
        end
        lines.push('!hit', *hit_values(hit, %w[identifier description database]),
                   ":length #{length}", *segments.flatten, ';')
      end
      lines
    end

    # A segment pair whose places lie on the query and on the hit; nil otherwise.
    def segment(hsp, query_length, hit_length)
      q = DatabaseClient.place(hsp['qfrom'], hsp['qto'], query_length)
      h = DatabaseClient.place(hsp['hfrom'], hsp['hto'], hit_length.positive? ? hit_length : nil)
      return nil unless q && h

      ['!hsp', ":qloc #{q}", ":hloc #{h}",
       DatabaseClient.latin1_value(':qseq', hsp['qseq']),
       DatabaseClient.latin1_value(':hseq', hsp['hseq']),
       ":rscore #{Integer(hsp['rscore'] || 0, exception: false).to_i}",
       ":bscore #{Float(hsp['bscore'] || 0, exception: false).to_f}",
       ":evalue #{Float(hsp['evalue'] || 0, exception: false).to_f}", ';']
    end

    def hitcount(result, hits)
      total = Integer(result['total'] || hits.size, exception: false).to_i
      ['!hitcount', ":total #{total}", ":included #{hits.size}", ';']
    end

    def hit_values(hit, keys)
      keys.map { |key| DatabaseClient.latin1_value(":#{key}", hit[key == 'identifier' ? 'id' : key]) }
    end

    # Values under keys the markup can carry: letters and digits only.
    def values(record, latin1:)
      record.filter_map do |key, value|
        next unless key.to_s.match?(/\A[[:alnum:]]+\z/) && !value.is_a?(Hash) && !value.is_a?(Array)

        latin1 ? DatabaseClient.latin1_value(":#{key}", value) : DatabaseClient.value(":#{key}", value)
      end
    end

    def answer(response)
      JSON.parse(response.body.to_s)
    rescue JSON::ParserError
      raise Failure, 'the service sent an answer that is not JSON'
    end

    def get(segments, parameters = {})
      request(Net::HTTP::Get.new(url(segments, parameters)))
    end

    def post(segments, body, parameters = {})
      post = Net::HTTP::Post.new(url(segments, parameters))
      post['Content-Type'] = 'text/plain'
      post.body = body
      request(post)
    end

    # The base location's path, then each segment encoded on its own (dot segments too, so
    # that no value can climb out of its place).
    def url(segments, parameters)
      url = @base.dup
      encoded = segments.map do |segment|
        text = URI.encode_www_form_component(segment.to_s).gsub('+', '%20')
        text.match?(/\A\.+\z/) ? text.gsub('.', '%2E') : text
      end
      url.path = "#{@base.path.sub(%r{/+\z}, '')}/#{encoded.join('/')}"
      url.query = parameters.empty? ? nil : URI.encode_www_form(parameters)
      url.fragment = nil
      url
    end

    def request(request)
      response = Net::HTTP.start(@base.host, @base.port, use_ssl: @base.scheme == 'https',
                                                         open_timeout: OPEN_TIMEOUT,
                                                         read_timeout: READ_TIMEOUT) do |http|
        http.request(request)
      end
      return response if response.is_a?(Net::HTTPSuccess)

      raise Failure, "the service answered #{response.code} #{response.message}#{reason(response)}"
    rescue *NETWORK_ERRORS => e
      raise Failure, "the database service cannot be reached\n" \
                     "Socket connect to #{endpoint} failed: #{network_reason(e)}"
    end

    def reason(response)
      text = JSON.parse(response.body.to_s)['error'] rescue nil
      text.is_a?(String) && !text.empty? ? ": #{text.gsub(/[\r\n]+/, ' ')}" : ''
    end

    def endpoint
      host = @base.host.include?(':') ? "[#{@base.host}]" : @base.host
      "#{host}:#{@base.port}"
    end

    def network_reason(error)
      case error
      when SystemCallError then SystemCallError.new(nil, error.errno).message.sub(/ - .*\z/, '')
      when Net::OpenTimeout then 'Connection timed out'
      when Net::ReadTimeout then 'No answer in time'
      else error.message
      end
    end
  end
end
