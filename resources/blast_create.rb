#!/usr/bin/env -S ruby --disable-gems
# frozen_string_literal: true

# Builds the BLAST index of a native database package:
#   blast_create.rb TITLE OUTPUT FORMAT p|n FILE...
# Run in the folder of the raw files. Each FILE (read in the EMBOSS format FORMAT) becomes
# FASTA through seqret, and makeblastdb indexes it as OUTPUT's folder's files named after
# OUTPUT's last part. The index is built under a temporary name in that folder, named
# relatively (BLAST+ cannot take blanks in database paths), and renamed into place only when
# complete (version 4 files, which do not name each other), so a failed or stopped build leaves the previous index as it was.
# Exit status 0 on success, 1 on failure, 2 on a wrong command line; errors go to standard
# error as "ERROR: <text>".

module BlastCreate
  class Failure < StandardError
    def initialize(message, status = 1)
      super(message)
      @status = status
    end
    attr_reader :status
  end

  class << self
    attr_accessor :child
  end

  # Runs a program (an argument vector, no shell); answers its standard output.
  def self.run(*command, chdir: Dir.pwd, out: nil)
    err_read, err_write = IO.pipe
    pid = Process.spawn(*command, chdir: chdir, in: File::NULL, out: out || File::NULL,
                                  err: err_write)
    self.child = pid
    err_write.close
    error = err_read.read
    _, status = Process.wait2(pid)
    self.child = nil
    raise Failure, "#{command.first} failed: #{error.strip}" unless status.success?
  rescue SystemCallError => e
    raise Failure, "#{command.first} cannot be run: #{e.message}"
  end

  def self.arguments(argv)
    title, output, format, kind, *files = argv
    usage = 'usage: blast_create.rb TITLE OUTPUT FORMAT p|n FILE...'
    raise Failure.new(usage, 2) if files.empty? || !%w[p n].include?(kind)
    raise Failure.new("not an EMBOSS format name: '#{format}'", 2) unless format.match?(/\A\w+\z/)

    [title, File.expand_path(output), format, kind, files]
  end

  def self.index_files(folder, base)
    Dir.children(folder).select do |name|
      name.start_with?("#{base}.") && name.delete_prefix("#{base}.").match?(/\A[a-z]{3}\z/)
    end
  end

  def self.build(argv)
    title, output, format, kind, files = arguments(argv)
    folder = File.dirname(output)
    base = File.basename(output)
    raise Failure, "no index folder #{folder}" unless File.directory?(folder)

    work = "#{base}.#{Process.pid}.new"
    fasta = File.join(folder, "#{work}.fasta")
    begin
      File.open(fasta, 'wb') do |out|
        files.each { |file| run('seqret', '-auto', '-sequence', "#{format}::#{file}",
                                '-outseq', 'fasta::stdout', out: out) }
      end
      run('makeblastdb', '-in', File.basename(fasta), '-dbtype', kind == 'p' ? 'prot' : 'nucl',
          '-title', title, '-blastdb_version', '4', '-out', work,
          chdir: folder)
      index_files(folder, base).each { |name| File.delete(File.join(folder, name)) }
      index_files(folder, work).each do |name|
        File.rename(File.join(folder, name), File.join(folder, base + name.delete_prefix(work)))
      end
    ensure
      Dir.children(folder).select { |name| name.start_with?(work) }
         .each { |name| File.delete(File.join(folder, name)) }
    end
  end
end

Signal.trap('TERM') do
  Process.kill('TERM', BlastCreate.child) if BlastCreate.child
  raise SignalException, 'TERM'
end
begin
  BlastCreate.build(ARGV)
rescue BlastCreate::Failure => e
  warn "ERROR: #{e.message}"
  exit e.status
rescue SignalException
  warn 'ERROR: stopped'
  exit 143
end
