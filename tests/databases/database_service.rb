#!/usr/bin/env ruby
# frozen_string_literal: true

# A loopback database service for the tests: the HTTP interface of docs/database-service.md
# over native database packages, answered by running the client script against their
# "file:" locations.
#   database_service.rb CLIENT CONFIG
# CONFIG is a JSON file: {"databases": [{"id", "location", "databank", "info": {...},
# optionally "blast": an answer to give every BLAST search, and "entries": {ID: text} to
# answer those entries with}],
# "delay": seconds to wait before each search}. Binds 127.0.0.1 on a free port and prints
# "port N" once it listens.

require 'json'
require 'open3'
require 'webrick'

client, config_path = ARGV
config = JSON.parse(File.read(config_path))
databases = config['databases'].to_h { |database| [database['id'], database] }
delay = config['delay'].to_f

# The client's markup as records: [context, values] for each closed context, and the values
# outside every context.
def parse(markup)
  markup = markup.dup.force_encoding(Encoding::ISO_8859_1).encode(Encoding::UTF_8)
  stack = [[nil, {}]]
  closed = []
  markup.each_line do |line|
    case line
    when /\A!(\w+)/ then stack.push([Regexp.last_match(1), {}])
    when /\A;/ then closed << stack.pop if stack.size > 1
    when /\A:(\w+) (.*)\n\z/ then stack.last[1][Regexp.last_match(1)] = Regexp.last_match(2)
    end
  end
  [closed, stack.first[1]]
end

def run_client(client, database, method, *arguments, input: '')
  action = "mrs.#{method}@#{database['location']}"
  output, error, status = Open3.capture3(client, action, database['databank'], *arguments,
                                         stdin_data: input, binmode: true)
  raise error.sub(/\AERROR: /, '').strip unless status.success?

  output
end

def parameters(request)
  WEBrick::HTTPUtils.parse_query(request.query_string.to_s)
end

# A place as from and to, to before from on the minus strand.
def ends(location)
  numbers = location.scan(/\d+/).map(&:to_i)
  location.start_with?('complement') ? numbers.reverse : numbers
end

# The client's BLAST markup as the service's answer: segments close before their hit.
def blast_answer(output, id)
  found = []
  pending = []
  parse(output).first.each do |name, values|
    if name == 'hsp'
      (qfrom, qto), (hfrom, hto) = ends(values['qloc']), ends(values['hloc'])
      pending << { 'qfrom' => qfrom, 'qto' => qto, 'hfrom' => hfrom, 'hto' => hto,
                   'qseq' => values['qseq'], 'hseq' => values['hseq'],
                   'rscore' => values['rscore'].to_i, 'bscore' => values['bscore'].to_f,
                   'evalue' => values['evalue'].to_f }
    elsif name == 'hit'
      found << { 'id' => values['identifier'], 'description' => values['description'],
                 'length' => values['length'].to_i, 'database' => id, 'hsps' => pending }
      pending = []
    end
  end
  { 'total' => found.size, 'hits' => found }
end

server = WEBrick::HTTPServer.new(BindAddress: '127.0.0.1', Port: 0, AccessLog: [],
                                 Logger: WEBrick::Log.new(File::NULL))
server.mount_proc('/mrs/databases') do |request, response|
  response['Content-Type'] = 'application/json'
  # The raw path, decoded segment by segment: an encoded "/" or ".." stays inside its segment.
  parts = request.request_uri.path.delete_prefix('/mrs/databases').split('/', -1).drop(1)
                 .map { |part| URI.decode_www_form_component(part.gsub('+', '%2B')) }
  begin
    body =
      if parts.empty?
        { 'databases' => databases.values.map { |d| { 'id' => d['id'] }.merge(d['info']) } }
      elsif !(database = databases[parts[0]])
        response.status = 404
        { 'error' => "no database '#{parts[0]}'" }
      elsif parts.size == 1
        database['info']
      elsif parts[1] == 'search'
        sleep(delay)
        closed, = parse(run_client(client, database, 'query', parameters(request)['q'].to_s))
        found = closed.select { |name, _| name == 'hit' }.map do |_, hit|
          { 'id' => hit['identifier'], 'description' => hit['description'],
            'score' => hit['score'].to_i, 'database' => database['id'] }
        end
        count = closed.find { |name, _| name == 'hitcount' }
        { 'total' => count ? count.last['total'].to_i : 0, 'hits' => found }
      elsif parts[1] == 'entries' && parts.size == 3
        response['Content-Type'] = 'text/plain'
        database.fetch('entries', {}).fetch(parts[2]) { run_client(client, database, 'fetch', parts[2]) }
      elsif parts[1] == 'blast' && database['blast']
        database['blast']
      elsif parts[1] == 'blast' && request.request_method == 'POST'
        sleep(delay)
        program = parameters(request)['program'].to_s
        blast_answer(run_client(client, database, 'blast', program, input: request.body.to_s),
                     database['id'])
      else
        response.status = 404
        { 'error' => 'no such resource' }
      end
    response.body = body.is_a?(String) ? body : JSON.generate(body)
  rescue StandardError => e
    response.status = 500
    response.body = JSON.generate('error' => e.message)
  end
end

trap('TERM') { server.shutdown }
$stdout.puts "port #{server.listeners.first.addr[1]}"
$stdout.flush
server.start
