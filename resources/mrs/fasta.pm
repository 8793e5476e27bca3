# Fields of FASTA entries in the local databank: the header line's identifier and description.
reader fasta
field id ID
field de DE
