# frozen_string_literal: true

# The parts of the database client that answer from a package's SQLite databank and its
# BLAST index, loaded by db.rb for the operations that use them.

require 'sqlite3'

module DatabaseClient
  class Databank
    def initialize(folder, name)
      @name = name
      path = File.join(folder, name)
      raise Failure, "the database '#{name}' has no index; index it first" unless File.file?(path)

      @db = SQLite3::Database.new(path, readonly: true)
      @fields = meta('fields').to_s.split
    rescue SQLite3::Exception => e
      raise Failure, "the index of '#{name}' cannot be read: #{e.message}"
    end

    def meta(key)
      @db.get_first_value('SELECT value FROM meta WHERE key = ?', [key])
    end

    def info
      [":name #{@name}", ":entries #{meta('entries')}", ":format #{meta('format')}",
       ":fields #{@fields.join(' ')}", ":updated #{meta('created')}"]
    end

    def fetch(identifier)
      raise Failure, 'no entry identifier given' if identifier.nil? || identifier.empty?

      text = @db.get_first_value('SELECT text FROM entry WHERE id = ' \
                                 '(SELECT entry FROM name WHERE name = ? LIMIT 1)', [identifier])
      raise Failure, "no entry '#{identifier}' in the database '#{@name}'" if text.nil?

      text
    end

    def query(text)
      match = fts_query(text.to_s)
      total = @db.get_first_value('SELECT count(*) FROM words WHERE words MATCH ?', [match])
      rows = @db.execute('SELECT e.identifier, e.description, bm25(words) FROM words ' \
                         'JOIN entry e ON e.id = words.rowid WHERE words MATCH ? ' \
                         'ORDER BY rank LIMIT ?', [match, MAX_HITS])
      hits(total, rows)
    rescue SQLite3::Exception => e
      raise Failure, "the query cannot be run: #{e.message}"
    end

    def description(identifier)
      @db.get_first_value('SELECT description FROM entry WHERE id = ' \
                          '(SELECT entry FROM name WHERE name = ? LIMIT 1)', [identifier]).to_s
    end

    private

    def hits(total, rows)
      best = rows.map { |row| row[2] }.min
      lines = ['!hitcount', DatabaseClient.value(':total', total),
               DatabaseClient.value(':included', rows.size), ';']
      rows.each do |identifier, description, rank|
        score = best.nil? || best.zero? ? 100 : (100.0 * rank / best).round
        lines.push('!hit', DatabaseClient.latin1_value(':identifier', identifier),
                   DatabaseClient.latin1_value(':description', description),
                   ":score #{score}", ":database #{@name}", ';')
      end
      lines
    end

    # The user's words as FTS5 strings: nothing they type is taken as query syntax.
    def fts_query(text)
      parts = []
      text.split.each do |word|
        if %w[OR NOT].include?(word)
          parts << word unless parts.empty? || %w[OR NOT].include?(parts.last)
          next
        end
        next if word == 'AND'

        term = fts_term(word)
        parts << term if term
      end
      parts.pop while %w[OR NOT].include?(parts.last)
      raise Failure, 'the query has no words to look for' if parts.empty?

      parts.join(' ')
    end

    def fts_term(word)
      field, words = word.include?(':') ? word.split(':', 2) : [nil, word]
      field = field&.downcase
      raise Failure, "the database has no field '#{field}'" if field && !@fields.include?(field)

      prefix = words.end_with?('*')
      words = words.chomp('*')
      return nil unless words.match?(/[[:alnum:]]/)

      phrase = %("#{words.gsub('"', '""')}")
      phrase += ' *' if prefix
      field ? "#{field} : #{phrase}" : phrase
    end
  end

  # A BLAST search of the package's BLAST index, run in the data folder with a relative
  # database name (BLAST+ cannot take blanks in database paths).
  class Search
    # The title is the FASTA header: the entry's identifier comes first.
    FIELDS = 'stitle slen qstart qend sstart send qseq sseq score bitscore evalue'

    def initialize(folder, name, program)
      @folder = folder
      @name = name
      @program = program
      raise Failure, "unknown BLAST program '#{program}'" unless BLAST_PROGRAMS.include?(program)
    end

    def run(residues)
      raise Failure, 'no query sequence on standard input' if residues.strip.empty?

      require 'tempfile'
      Tempfile.create(['query', '.fasta']) do |query|
        query.write(">query\n", residues.gsub(/\s+/, ''), "\n")
        query.close
        output = blast(query.path)
        markup(output, residues.gsub(/\s+/, '').length)
      end
    end

    private

    def blast(query_path)
      out_read, out_write = IO.pipe
      err_read, err_write = IO.pipe
      pid = DatabaseClient.spawn_child(@program, '-db', @name, '-query', query_path,
                                       '-outfmt', "6 #{FIELDS}",
                                       '-max_target_seqs', BLAST_HIT_LIMIT.to_s,
                                       chdir: @folder, in: File::NULL, out: out_write,
                                       err: err_write)
      [out_write, err_write].each(&:close)
      error = Thread.new { err_read.read }
      output = out_read.read
      _, status = Process.wait2(pid)
      DatabaseClient.child = nil
      raise Failure, "#{@program} failed: #{error.value.strip}" unless status.success?

      output
    rescue SystemCallError => e
      raise Failure, "#{@program} cannot be run: #{e.message}"
    end

    def markup(output, query_length)
      hits = {}
      output.each_line do |line|
        title, length, qstart, qend, sstart, send_, qseq, sseq, score, bits, evalue =
          line.chomp.split("\t")
        next if evalue.nil?

        id = title.split.first

        hit = (hits[id] ||= { length: length, hsps: [] })
        qloc = DatabaseClient.place(qstart, qend, query_length)
        hloc = DatabaseClient.place(sstart, send_, Integer(length, exception: false))
        next unless qloc && hloc

        hit[:hsps] << ['!hsp', ":qloc #{qloc}", ":hloc #{hloc}", ":qseq #{qseq}", ":hseq #{sseq}",
                       ":rscore #{score}", ":bscore #{bits}", ":evalue #{evalue}", ';']
      end
      lines = ['!hitcount', ":total #{hits.size}", ":included #{hits.size}", ';']
      describer = Describer.new(@folder, @name)
      hits.each do |id, hit|
        lines.push('!hit', DatabaseClient.latin1_value(':identifier', id),
                   DatabaseClient.latin1_value(':description', describer.description(id)),
                   ":length #{hit[:length]}", ":database #{@name}", *hit[:hsps].flatten, ';')
      end
      lines
    end
  end

  # Descriptions of BLAST hits from the text index beside the BLAST index, when there is one.
  class Describer
    def initialize(folder, name)
      @databank = Databank.new(folder, name)
    rescue Failure
      @databank = nil
    end

    def description(identifier)
      @databank ? @databank.description(identifier) : ''
    end
  end
end
