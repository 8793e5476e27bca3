#!/usr/bin/env -S ruby --disable-gems
# frozen_string_literal: true

# Builds the local full-text databank of a native database package:
#   mrs.pl create [-v] -d NAME -s SCRIPT
# Reads every file of the folder NAME in MRS_RAW_DIR, splits it into entries with the
# reader that MRS_SCRIPT_DIR/SCRIPT.pm names, and writes the SQLite (FTS5) databank NAME
# into MRS_DATA_DIR: the full text of each entry for fetching, its identifiers and
# accessions, and one word index column per field of the parser file. Beside it, in the
# folder "entries+index" (a name no databank can have), goes the file NAME that the client
# fetches from without opening SQLite: the entries' texts one after another, then their
# identifiers and accessions as sorted fixed-width records (the name with its ASCII letters
# in lower case, NUL-padded to WIDTH bytes, then the text's offset and length), then a
# 32-byte trailer: "MRSNAMES", the records' offset, their count and WIDTH; every number is
# big-endian and 64 bits wide. Both files are built under temporary names and renamed into
# place, so a failed or stopped build leaves the previous ones as they were. The entries
# file is finished after the databank and renamed after it, so the client trusts it only
# when it is no older than the databank.
#
# Progress lines: the path of each raw file as it is parsed, "Parsing done",
# "Creating full text indexes", "Writing index 'FIELD'" per field, "Creating ID table".
# Exit status 0 on success, 1 on failure, 2 on a wrong command line; errors go to
# standard error as "ERROR: <text>".

require 'bio'
require 'sqlite3'

module MRS
  class Failure < StandardError; end

  # Per reader: the BioRuby class, the line-code columns (a field line's text starts after
  # them) and the line that begins the sequence, which holds no field and is not parsed.
  READERS = {
    'embl' => [Bio::EMBL, 5, /^SQ   /],
    'sprot' => [Bio::SPTR, 5, /^SQ   /],
    'genbank' => [Bio::GenBank, 12, /^ORIGIN/],
    'fasta' => [Bio::FastaFormat, 0, nil]
  }.freeze

  # A parser file: "reader NAME" and "field NAME CODE..." lines; "#" starts a comment.
  class Parser
    attr_reader :name, :reader, :fields

    def initialize(path)
      @name = File.basename(path, '.pm')
      @fields = {}
      File.foreach(path) do |line|
        words = line.sub(/#.*/, '').split
        next if words.empty?

        case words.shift
        when 'reader' then @reader = words.first
        when 'field' then add_field(words)
        end
      end
      raise Failure, "the parser #{@name} names no known reader" unless READERS.key?(@reader)
      raise Failure, "the parser #{@name} names no fields" if @fields.empty?
    end

    def entry_class = READERS[@reader][0]
    def tag_width = READERS[@reader][1]

    # The entry as BioRuby reads it, without its sequence lines.
    def entry(raw)
      marker = READERS[@reader][2]
      start = marker && raw.index(marker)
      entry_class.new(start ? raw[0, start] : raw)
    end

    private

    def add_field(words)
      field = words.shift
      unless field&.match?(/\A[a-z][a-z0-9]*\z/) && !words.empty?
        raise Failure, "the parser #{@name} has a malformed field line"
      end

      @fields[field] = words
    end
  end

  # One entry's values, read through BioRuby.
  class Entry
    attr_reader :identifier, :names, :description, :texts

    def initialize(parser, entry)
      @identifier = text(entry.entry_id).strip
      accessions = entry.respond_to?(:accessions) ? Array(entry.accessions) : []
      @names = ([@identifier] + accessions.map { |a| text(a).strip }).reject(&:empty?).uniq
      @description = text(description_of(entry)).gsub(/\s+/, ' ').strip
      @texts = parser.fields.values.map do |codes|
        codes.map { |code| field_text(parser, entry, code) }.join(' ')
      end
    end

    private

    def description_of(entry)
      return entry.definition.to_s.sub(/\A\S*\s*/, '') if entry.is_a?(Bio::FastaFormat)

      entry.respond_to?(:description) ? entry.description : entry.definition
    end

    def field_text(parser, entry, code)
      return fasta_field_text(entry, code) if parser.reader == 'fasta'

      raw = entry.get(code)
      return '' if raw.nil?

      width = parser.tag_width
      text(raw.each_line.map { |line| line[width..] || '' }.join(' '))
    end

    def fasta_field_text(entry, code)
      case code
      when 'ID' then text(entry.entry_id)
      when 'DE' then description_of(entry)
      else ''
      end
    end

    # The flat files' 8-bit text is Latin-1; the word index holds UTF-8.
    def text(value)
      value.to_s.dup.force_encoding(Encoding::ISO_8859_1).encode(Encoding::UTF_8)
    end
  end

  ENTRIES_FOLDER = 'entries+index'

  # The databank under construction, in a temporary file beside its final place.
  class Builder
    def initialize(path, parser)
      @path = path
      @parser = parser
      @temporary = File.join(File.dirname(path), ".#{File.basename(path)}.#{Process.pid}.tmp")
      File.delete(@temporary) if File.exist?(@temporary)
      @db = SQLite3::Database.new(@temporary)
      @db.execute_batch(<<~SQL)
        PRAGMA journal_mode = OFF;
        PRAGMA synchronous = OFF;
        PRAGMA cache_size = -262144;
        CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);
        CREATE TABLE entry(id INTEGER PRIMARY KEY, identifier TEXT NOT NULL,
                           description TEXT NOT NULL, text BLOB NOT NULL);
        CREATE TABLE name(name TEXT NOT NULL COLLATE NOCASE, entry INTEGER NOT NULL);
        CREATE VIRTUAL TABLE words USING fts5(#{parser.fields.keys.join(', ')},
            content='', tokenize="unicode61 remove_diacritics 2 tokenchars '_'");
      SQL
      @db.transaction
      @insert_entry = @db.prepare('INSERT INTO entry VALUES (?, ?, ?, ?)')
      @insert_name = @db.prepare('INSERT INTO name VALUES (?, ?)')
      marks = (['?'] * (parser.fields.size + 1)).join(', ')
      @insert_words = @db.prepare("INSERT INTO words(rowid, #{parser.fields.keys.join(', ')}) " \
                                  "VALUES (#{marks})")
      @count = 0
      @entries = EntriesFile.new(File.join(File.dirname(path), ENTRIES_FOLDER, File.basename(path)))
    end

    attr_reader :count

    def add(entry, raw)
      @count += 1
      @entries.add(entry.names, raw)
      @insert_entry.execute(@count, entry.identifier, entry.description, SQLite3::Blob.new(raw))
      entry.names.each { |name| @insert_name.execute(name, @count) }
      @insert_words.execute(@count, *entry.texts)
    end

    def finish(verbose)
      puts 'Creating full text indexes'
      @parser.fields.each_key { |field| puts "Writing index '#{field}'" }
      @db.execute("INSERT INTO words(words) VALUES ('optimize')")
      puts 'Creating ID table'
      @db.execute('CREATE INDEX name_index ON name(name)')
      store_meta
      [@insert_entry, @insert_name, @insert_words].each(&:close)
      @db.commit
      @db.close
      @entries.close
      File.rename(@temporary, @path)
      @entries.publish
      warn "#{@count} entries indexed" if verbose
    end

    def abandon
      @db&.close unless @db&.closed?
    rescue SQLite3::Exception
      nil
    ensure
      File.delete(@temporary) if File.exist?(@temporary)
      @entries&.abandon
    end

    private

    def store_meta
      insert = @db.prepare('INSERT INTO meta VALUES (?, ?)')
      { 'format' => @parser.name, 'reader' => @parser.reader, 'entries' => @count.to_s,
        'fields' => @parser.fields.keys.join(' '), 'created' => Time.now.utc.to_s,
        'version' => '1' }.each { |key, value| insert.execute(key, value) }
      insert.close
    end
  end

  # The entries' texts and a sorted name index over them, under construction.
  class EntriesFile
    TRAILER = 'MRSNAMES'

    def initialize(path)
      @path = path
      Dir.mkdir(File.dirname(path)) unless File.directory?(File.dirname(path))
      @temporary = File.join(File.dirname(path), ".#{File.basename(path)}.#{Process.pid}.tmp")
      @io = File.open(@temporary, 'wb')
      @names = []
      @size = 0
      @usable = true
    end

    # Names compare as SQLite's NOCASE does: ASCII letters folded, other bytes as they are.
    def add(names, raw)
      offset = @size
      @io.write(raw)
      @size += raw.bytesize
      names.each do |name|
        key = name.downcase(:ascii).b
        @usable = false if key.include?("\0")
        @names << [key, @names.size, offset, raw.bytesize]
      end
    end

    def close
      unless @usable
        @io.close
        return
      end

      start = @size
      width = @names.map { |key,| key.bytesize }.max || 0
      # The first entry of a name wins, as in the databank's name table.
      @names.sort_by! { |key, order,| [key, order] }
      @names.each_slice(4096) do |slice|
        @io.write(slice.map { |key, _, offset, length| key.ljust(width, "\0") + [offset, length].pack('Q>Q>') }.join)
      end
      @io.write(TRAILER, [start, @names.size, width].pack('Q>Q>Q>'))
      @io.close
    end

    # Put into place after the databank; an unusable index leaves none, not an old one.
    def publish
      if @usable
        File.rename(@temporary, @path)
      else
        File.delete(@temporary)
        File.delete(@path) if File.exist?(@path)
      end
    end

    def abandon
      @io.close unless @io.closed?
    ensure
      File.delete(@temporary) if File.exist?(@temporary)
    end
  end

  def self.usage!
    raise Failure, 'usage: mrs.pl create [-v] -d NAME -s SCRIPT'
  end

  def self.arguments(argv)
    usage! unless argv.first == 'create'
    options = { verbose: false }
    rest = argv.drop(1)
    until rest.empty?
      case rest.shift
      when '-v' then options[:verbose] = true
      when '-d' then options[:name] = rest.shift
      when '-s' then options[:script] = rest.shift
      else usage!
      end
    end
    usage! unless options[:name] && options[:script]
    [options[:name], options[:script]].each do |value|
      raise Failure, "not a plain name: #{value}" unless value.match?(/\A[\w.-]+\z/) && value !~ /\A\.+\z/
    end
    options
  end

  def self.folder(variable)
    value = ENV.fetch(variable, '')
    raise Failure, "#{variable} names no folder" unless !value.empty? && File.directory?(value)

    value
  end

  def self.raw_files(raw_folder)
    Dir.children(raw_folder).sort_by { |name| [name[/\d+/].to_i, name] }
       .map { |name| File.join(raw_folder, name) }
       .select { |path| File.file?(path) }
  end

  def self.run(argv)
    options = arguments(argv)
    data = folder('MRS_DATA_DIR')
    raw = File.join(folder('MRS_RAW_DIR'), options[:name])
    raise Failure, "no raw files folder #{raw}" unless File.directory?(raw)

    script = File.join(folder('MRS_SCRIPT_DIR'), "#{options[:script]}.pm")
    raise Failure, "no parser script #{script}" unless File.file?(script)

    parser = Parser.new(script)
    builder = Builder.new(File.join(data, options[:name]), parser)
    begin
      raw_files(raw).each do |path|
        puts path
        parse_file(path, parser, builder)
      end
      puts 'Parsing done'
      builder.finish(options[:verbose])
    rescue Exception # rubocop:disable Lint/RescueException
      builder.abandon
      raise
    end
  end

  def self.parse_file(path, parser, builder)
    File.open(path, 'rb') do |io|
      flatfile = Bio::FlatFile.new(parser.entry_class, io)
      flatfile.raw = true
      while (raw = flatfile.next_entry)
        builder.add(Entry.new(parser, parser.entry(raw)), raw)
      end
    end
  rescue Bio::FlatFile::UnknownDataFormatError, SystemCallError, IOError => e
    raise Failure, "cannot read #{path}: #{e.message}"
  end
end

Signal.trap('TERM') { raise SignalException, 'TERM' }
# Progress lines reach the index job as they happen.
$stdout.sync = true
begin
  MRS.run(ARGV)
rescue MRS::Failure => e
  warn "ERROR: #{e.message}"
  exit(e.message.start_with?('usage:') ? 2 : 1)
rescue SQLite3::Exception => e
  warn "ERROR: the databank could not be written: #{e.message}"
  exit 1
rescue SignalException
  warn 'ERROR: stopped'
  exit 143
end
