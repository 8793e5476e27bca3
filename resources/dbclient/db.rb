#!/usr/bin/env -S ruby --disable-gems
# frozen_string_literal: true

# The database client: one operation of one database per run.
#   db.rb ACTION [ARGUMENT...]
# ACTION is [SERVICE "."] METHOD ["@" LOCATION]. A "file:" location is the data folder of a
# native database package, answered from its local index files:
#   mrs.info@LOCATION DATABANK            values of the databank, outside every context
#   mrs.fetch@LOCATION DATABANK ID        the entry's text, byte for byte
#   mrs.query@LOCATION DATABANK QUERY     "hitcount" and one "hit" context per hit
#   ncb.blast@LOCATION DATABANK PROGRAM   the query residues on standard input; "hitcount"
#                                         and one "hit" per hit with its "hsp" contexts
# An "http:" or "https:" location is a database service (docs/database-service.md):
#   SERVICE.list@URL                      one "database" context per databank
#   SERVICE.info@URL DATABANK             and fetch, query and blast as above
# A query is words, each matching any field, or FIELD:WORD for one field; a word ending in
# "*" matches words that begin with it; OR and NOT join words, anything else must all match.
#
# Markup lines end with a line feed; keys are letters and digits; values stay on one line.
# On failure: "ERROR: <text>" on standard error and a non-zero exit status.
#
# Every run pays for what it loads, so libraries are loaded by the operation that needs
# them: a fetch from a package's entries file (entries+index/NAME, see mrs.pl) loads none,
# databank.rb and SQLite are loaded for the databank and the BLAST index, remote.rb and the
# HTTP client for a service.

module DatabaseClient
  class Failure < StandardError; end

  MAX_HITS = 1000
  BLAST_PROGRAMS = %w[blastn blastp blastx tblastn tblastx].freeze
  BLAST_HIT_LIMIT = 50
  METHODS = %w[list info fetch query blast].freeze

  # The three parts of an action string.
  Action = Struct.new(:service, :method, :location)

  def self.action(text)
    head, location = text.split('@', 2)
    service, method = head.include?('.') ? head.split('.', 2) : [nil, head]
    raise Failure, "malformed action '#{text}'" if method.nil? || method.empty?

    Action.new(service, method, location)
  end

  # The local folder of a "file:" location (percent-encoded, as links store it).
  def self.local_folder(location)
    raise Failure, 'the action names no location' if location.nil? || location.empty?

    match = %r{\Afile://(?:localhost)?(/[^?#]*)\z}.match(location)
    raise Failure, "not a local database location: '#{location}'" unless match
    raise Failure, "malformed location '#{location}'" if match[1] =~ /%(?![0-9A-Fa-f]{2})/

    path = match[1].gsub(/%([0-9A-Fa-f]{2})/) { Regexp.last_match(1).hex.chr }
                   .force_encoding(Encoding::UTF_8)
    raise Failure, "malformed location '#{location}'" if !path.valid_encoding? || path.include?("\0")
    raise Failure, "no database folder at #{path}" unless File.directory?(path)

    path
  end

  # Databank names are plain file names inside the folder, never paths.
  def self.databank_name(name)
    raise Failure, 'no database identifier given' if name.nil? || name.empty?
    unless name.match?(/\A[\w.-]+\z/) && !name.match?(/\A\.+\z/)
      raise Failure, "not a database identifier: '#{name}'"
    end

    name
  end

  # One value on one line.
  def self.value(key, text)
    "#{key} #{text.to_s.gsub(/[\r\n]+/, ' ')}"
  end

  # Query and BLAST output is read as Latin-1, the flat files' own encoding; the index
  # keeps UTF-8.
  def self.latin1_value(key, text)
    value(key, text.to_s.encode(Encoding::ISO_8859_1, invalid: :replace, undef: :replace,
                                                      replace: '?'))
  end

  # A segment's place as a location when it lies within 1..length (any place from 1
  # without a length), else nil; a start beyond the end is the minus strand.
  def self.place(from, to, length)
    from = Integer(from, exception: false)
    to = Integer(to, exception: false)
    return nil unless from && to && [from, to].min >= 1
    return nil if length && [from, to].max > length

    from <= to ? "#{from}..#{to}" : "complement(#{to}..#{from})"
  end

  def self.emit(lines)
    $stdout.write(lines.map { |line| "#{line.b}\n" }.join)
  end

  # Fetching from the entries file beside the databank: a binary search over its sorted
  # fixed-width name records, reading only the records it compares and the entry's text.
  class Entries
    TRAILER = 'MRSNAMES'
    TRAILER_SIZE = 32

    # The entries file of the databank at path, or nil when there is none to trust: a
    # package indexed before there were entries files, or one left from an earlier build.
    def self.open(path)
      entries = File.join(File.dirname(path), 'entries+index', File.basename(path))
      return nil unless File.file?(entries) && File.mtime(entries) >= File.mtime(path)

      new(entries)
    rescue SystemCallError
      nil
    end

    def initialize(path)
      @path = path
    end

    # The entry's text, false when no entry has that name, nil when the file is unreadable.
    def fetch(identifier)
      File.open(@path, 'rb') do |io|
        size = io.size
        return nil if size < TRAILER_SIZE

        trailer = io.pread(TRAILER_SIZE, size - TRAILER_SIZE)
        return nil unless trailer.start_with?(TRAILER)

        start, count, width = trailer.byteslice(TRAILER.size, 24).unpack('Q>Q>Q>')
        record = width + 16
        return nil if start + count * record != size - TRAILER_SIZE

        key = identifier.b.downcase(:ascii)
        return false if key.bytesize > width || key.include?("\0")

        found = search(io, start, count, width, key.ljust(width, "\0"))
        return false unless found

        offset, length = io.pread(16, start + found * record + width).unpack('Q>Q>')
        return nil if offset + length > start

        io.pread(length, offset).to_s
      end
    rescue SystemCallError, IOError, EOFError
      nil
    end

    private

    # The first record whose name is the key, or nil.
    def search(io, start, count, width, key)
      record = width + 16
      low = 0
      high = count
      while low < high
        middle = (low + high) / 2
        if io.pread(width, start + middle * record) < key
          low = middle + 1
        else
          high = middle
        end
      end
      low < count && io.pread(width, start + low * record) == key ? low : nil
    end
  end

  class << self
    attr_accessor :child

    # Starts a program that the TERM signal ends with the script. A signal that arrives
    # while the program starts, before its pid is known, is acted on once it is.
    def spawn_child(*command, **options)
      @spawning = true
      self.child = Process.spawn(*command, **options)
      @spawning = false
      terminate if @terminating
      child
    end

    def terminate
      if @spawning
        @terminating = true
        return
      end
      Process.kill('TERM', child) if child
      exit(143)
    end
  end

  def self.run(argv)
    raise Failure, 'usage: db.rb ACTION [ARGUMENT...]' if argv.empty?

    action = action(argv[0])
    raise Failure, "unknown action '#{action.method}'" unless METHODS.include?(action.method)
    if remote?(action.location)
      require_relative 'remote'
      return Remote.new(action.location).run(action.method, argv.drop(1))
    end
    raise Failure, 'a local database location has no database list' if action.method == 'list'

    local(action, argv.drop(1))
  end

  def self.remote?(location)
    location.to_s.match?(%r{\Ahttps?://}i)
  end

  # From the entries file when it can answer, else from the databank.
  def self.fetch(folder, name, identifier)
    path = File.join(folder, name)
    raise Failure, "the database '#{name}' has no index; index it first" unless File.file?(path)
    raise Failure, 'no entry identifier given' if identifier.nil? || identifier.empty?

    entries = Entries.open(path)
    text = entries&.fetch(identifier)
    raise Failure, "no entry '#{identifier}' in the database '#{name}'" if text == false
    return text if text

    require_relative 'databank'
    Databank.new(folder, name).fetch(identifier)
  end

  def self.local(action, arguments)
    folder = local_folder(action.location)
    name = databank_name(arguments[0])
    require_relative 'databank' unless action.method == 'fetch'
    case action.method
    when 'info' then emit(Databank.new(folder, name).info)
    when 'fetch' then $stdout.write(fetch(folder, name, arguments[1]))
    when 'query' then emit(Databank.new(folder, name).query(arguments[1]))
    when 'blast' then emit(Search.new(folder, name, arguments[1]).run($stdin.binmode.read))
    end
  end
end

# Ends a running BLAST program with the script; the exit still removes the query file.
Signal.trap('TERM') { DatabaseClient.terminate }
$stdout.binmode
begin
  DatabaseClient.run(ARGV)
rescue DatabaseClient::Failure => e
  warn "ERROR: #{e.message}"
  exit 1
rescue Errno::EPIPE
  exit 1
end
