# Fields of EMBL entries in the local databank: "field NAME LINE-CODES...".
reader embl
field id ID
field ac AC
field de DE
field kw KW
field os OS
field oc OC
field og OG
field ref RA RT RL
field cc CC
field ft FT
