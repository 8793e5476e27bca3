# Fields of Swiss-Prot (UniProt) entries in the local databank: "field NAME LINE-CODES...".
reader sprot
field id ID
field ac AC
field de DE
field gn GN
field kw KW
field os OS
field oc OC
field og OG
field ref RA RT RL
field cc CC
field dr DR
field ft FT
