# Fields of GenBank entries in the local databank: "field NAME SECTION-NAMES...".
reader genbank
field id LOCUS
field ac ACCESSION
field de DEFINITION
field kw KEYWORDS
field os SOURCE
field ref REFERENCE
field cc COMMENT
field ft FEATURES
