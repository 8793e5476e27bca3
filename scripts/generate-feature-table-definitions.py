#!/usr/bin/env python3
"""Writes resources/FeatureTableDefinitions.plist, the feature-table vocabulary.

The keys and qualifiers are those of the international nucleotide feature table,
including the retired ones that older EMBL and GenBank entries still carry. Names
are identifiers and stay as published; every text here is our own summary.

Run it after changing the tables below and check in the plist it writes.
"""

import pathlib
import plistlib

# Qualifier groups that many keys allow.
GENE_REF = ["allele", "gene", "gene_synonym", "locus_tag", "old_locus_tag", "map"]
EVIDENCE = ["citation", "db_xref", "evidence", "experiment", "inference", "note"]
NAMING = ["label", "standard_name"]
COMMON = GENE_REF + EVIDENCE + NAMING
PSEUDO = ["pseudo", "pseudogene"]
RNA = ["function", "operon", "product", "trans_splicing"] + PSEUDO
BINDING = ["bound_moiety", "function"]
REPEAT = ["rpt_family", "rpt_type", "rpt_unit_range", "rpt_unit_seq", "satellite"]
IMMUNE = ["product"] + PSEUDO

RETIRED = "Retired from current tables; kept because older entries use it."
REGULATORY_RETIRED = ("Retired from current tables in favour of the key regulatory with a "
                      "/regulatory_class value; kept because older entries use it.")

# Qualifiers: name, display name, value type, value format, definition,
# then optional vocabulary name, example and comment.
QUALIFIERS = [
    ("allele", "Allele", "text", '"text"',
     "Name of the variant form of a gene that the feature describes.", None, '/allele="adh1-1"'),
    ("altitude", "Altitude", "text", '"text"',
     "Height above or depth below sea level, in metres, where the sample was taken.", None,
     '/altitude="1200 m"'),
    ("anticodon", "Anticodon", "text", "(pos:<location>,aa:<amino_acid>,seq:<text>)",
     "Where the anticodon of a tRNA lies, the amino acid it stands for and its bases.", None,
     "/anticodon=(pos:35..37,aa:Gly,seq:ucc)"),
    ("artificial_location", "Artificial location", "controlled", '"text"',
     "States that the location was adjusted by hand rather than read off the sequence, for "
     "example to step over a sequencing error.", "artificial_location",
     '/artificial_location="low-quality sequence region"'),
    ("bio_material", "Biological material", "text", '"[<institution>:[<collection>:]]<id>"',
     "Identifier of stored biological material the sequence comes from.", None,
     '/bio_material="XYZ:seedbank:1507"'),
    ("bound_moiety", "Bound moiety", "text", '"text"',
     "What attaches here: a protein, a ligand or some other "
     "molecule.", None, '/bound_moiety="lac repressor"'),
    ("cell_line", "Cell line", "text", '"text"', "The cultured cell line the material came from.",
     None, '/cell_line="HeLa"'),
    ("cell_type", "Cell type", "text", '"text"', "The kind of cell the material came from.",
     None, '/cell_type="hepatocyte"'),
    ("chromosome", "Chromosome", "text", '"text"', "Chromosome that carries the sequence.", None,
     '/chromosome="X"'),
    ("citation", "Citation", "integer", "[integer]",
     "Number of the entry's reference that supports the feature.", None, "/citation=[1]"),
    ("clone", "Clone", "text", '"text"', "Name of the clone that was sequenced.", None,
     '/clone="pUC-ADH2"'),
    ("clone_lib", "Clone library", "text", '"text"', "Library the clone comes from.", None,
     '/clone_lib="liver cDNA library 2"'),
    ("codon", "Codon", "text", "(seq:\"<codon>\",aa:<amino_acid>)",
     "A codon read as another amino acid than the translation table says.", None,
     '/codon=(seq:"tga",aa:Trp)', RETIRED),
    ("codon_start", "Codon start", "controlled", "1, 2 or 3",
     "Which base of the location, counted from its 5' end, begins the first whole codon.",
     "codon_start", "/codon_start=2"),
    ("collected_by", "Collected by", "text", '"text"', "Who gathered the sample.", None,
     '/collected_by="M. Rossi"'),
    ("collection_date", "Collection date", "text", '"DD-Mmm-YYYY", "Mmm-YYYY" or "YYYY"',
     "When the sample was gathered.", None, '/collection_date="03-Jun-2004"'),
    ("compare", "Compare", "text", "[accession-number.sequence-version]",
     "Another entry against which this region's sequence is compared.", None,
     "/compare=M12345.1"),
    ("cons_splice", "Consensus splice", "text", "(5'site:YES|NO|ABSENT,3'site:YES|NO|ABSENT)",
     "Whether the intron's splice sites follow the consensus.", None,
     "/cons_splice=(5'site:YES,3'site:NO)", RETIRED),
    ("country", "Country", "text", '"<country>[:<region>][, <locality>]"',
     "Country and place where the sample was gathered.", None, '/country="Norway:Tromso"'),
    ("cultivar", "Cultivar", "text", '"text"', "Name of the cultivated plant variety.", None,
     '/cultivar="Golden Delicious"'),
    ("culture_collection", "Culture collection", "text", '"<institution>:[<collection>:]<id>"',
     "Identifier of a living culture held in a collection.", None,
     '/culture_collection="DSM:20231"'),
    ("db_xref", "Database cross-reference", "text", '"<database>:<identifier>"',
     "Reference to a record of another database that describes the same thing.", None,
     '/db_xref="taxon:562"'),
    ("dev_stage", "Developmental stage", "text", '"text"',
     "Stage of development of the organism the sample came from.", None,
     '/dev_stage="seedling"'),
    ("direction", "Direction", "controlled", "LEFT, RIGHT or BOTH",
     "Which way DNA replication or transfer proceeds from this site.", "direction",
     "/direction=RIGHT"),
    ("EC_number", "EC number", "text", '"text"',
     "Enzyme Commission number of the product; a dash stands for an unknown part.", None,
     '/EC_number="3.2.1.23"'),
    ("ecotype", "Ecotype", "text", '"text"',
     "A locally adapted population of the species.", None, '/ecotype="alpine"'),
    ("environmental_sample", "Environmental sample", "flag", "none",
     "The sequence was taken straight from the environment, without culturing a known "
     "organism.", None, "/environmental_sample"),
    ("estimated_length", "Estimated length", "text", "integer or unknown",
     "How many bases a gap is thought to span.", None, "/estimated_length=100"),
    ("evidence", "Evidence", "controlled", "EXPERIMENTAL or NOT_EXPERIMENTAL",
     "Whether the feature rests on experiment or on prediction.", "evidence",
     "/evidence=EXPERIMENTAL", "Retired in favour of /experiment and /inference."),
    ("exception", "Exception", "controlled", '"text"',
     "Why the translation of a coding sequence does not follow from its bases in the usual "
     "way.", "exception", '/exception="RNA editing"'),
    ("experiment", "Experiment", "text", '"[<category>:]text"',
     "The kind of experiment that supports the feature.", None,
     '/experiment="5\' RACE"'),
    ("focus", "Focus", "flag", "none",
     "Marks the source feature of the organism the entry is about when it has several.", None,
     "/focus"),
    ("frequency", "Frequency", "text", '"text"',
     "How often the variation occurs in the population.", None, '/frequency="0.12"'),
    ("function", "Function", "text", '"text"',
     "What the gene product or region does.", None, '/function="binds the cofactor"'),
    ("gap_type", "Gap type", "controlled", '"text"', "What lies in an assembly gap.",
     "gap_type", '/gap_type="between scaffolds"'),
    ("gene", "Gene", "text", '"text"', "The symbol of the gene this region is part of.", None,
     '/gene="adh2"'),
    ("gene_synonym", "Gene synonym", "text", '"text"', "Another symbol of the same gene.", None,
     '/gene_synonym="adhB"'),
    ("germline", "Germline", "flag", "none",
     "The immunoglobulin or receptor gene is in its unrearranged germline form.", None,
     "/germline"),
    ("haplogroup", "Haplogroup", "text", '"text"',
     "Group of similar haplotypes that share an ancestor.", None, '/haplogroup="L3"'),
    ("haplotype", "Haplotype", "text", '"text"',
     "Combination of alleles inherited together on one chromosome.", None,
     '/haplotype="A1 B8"'),
    ("host", "Host", "text", '"text"', "The organism that the sampled organism lives on or in, in "
     "nature.",
     None, '/host="Bos taurus"'),
    ("identified_by", "Identified by", "text", '"text"',
     "Who determined the taxonomic identity of the sample.", None,
     '/identified_by="K. Tanaka"'),
    ("inference", "Inference", "text", '"[<category>:]<type>[ (same species)][:<evidence>]"',
     "The kind of analysis the feature was inferred from, without experiment.", None,
     '/inference="similar to AA sequence:UniProtKB:P00330"'),
    ("insertion_seq", "Insertion sequence", "text", '"text"',
     "Insertion sequence element that carries the sequence.", None,
     '/insertion_seq="IS10"', "Retired in favour of /mobile_element_type."),
    ("isolate", "Isolate", "text", '"text"', "Which isolate the material was taken from.", None,
     '/isolate="field isolate 7"'),
    ("isolation_source", "Isolation source", "text", '"text"',
     "Material or place the sample was isolated from.", None,
     '/isolation_source="hot spring sediment"'),
    ("kinetoplast", "Kinetoplast", "flag", "none",
     "The sequence lies in a kinetoplast.", None, "/kinetoplast",
     "Retired in favour of /organelle."),
    ("lab_host", "Laboratory host", "text", '"text"',
     "Organism in which the material was grown in the laboratory.", None,
     '/lab_host="Escherichia coli"'),
    ("label", "Label", "text", "label",
     "A short name that tells this feature apart from others of the entry.", None,
     "/label=promoter_a"),
    ("lat_lon", "Latitude and longitude", "text", '"d[d.dddd] N|S d[dd.dddd] W|E"',
     "Latitude and longitude of the collecting site.", None,
     '/lat_lon="51.50 N 0.12 W"'),
    ("linkage_evidence", "Linkage evidence", "controlled", '"text"',
     "How the sequences on both sides of a gap are known to belong together.",
     "linkage_evidence", '/linkage_evidence="paired-ends"'),
    ("locus_tag", "Locus tag", "text", '"text"',
     "Systematic identifier of a gene, unique within the genome project.", None,
     '/locus_tag="XYZ_0105"'),
    ("macronuclear", "Macronuclear", "flag", "none",
     "The sequence comes from a ciliate's macronucleus.", None, "/macronuclear"),
    ("map", "Map position", "text", '"text"', "Position of the feature on a genetic map.", None,
     '/map="3p21"'),
    ("mating_type", "Mating type", "text", '"text"',
     "Mating type of an organism that reproduces without separate sexes.", None,
     '/mating_type="plus"'),
    ("mobile_element_type", "Mobile element type", "controlled", '"<type>[:<name>]"',
     "Kind and name of a mobile genetic element.", "mobile_element_type",
     '/mobile_element_type="insertion sequence:IS3"'),
    ("mod_base", "Modified base", "text", "abbreviation",
     "Abbreviation of the chemically modified base at this site.", None, "/mod_base=m5c"),
    ("mol_type", "Molecule type", "controlled", '"text"',
     "Kind of molecule that was sequenced, as it occurs in the organism.", "mol_type",
     '/mol_type="genomic DNA"'),
    ("ncRNA_class", "Non-coding RNA class", "controlled", '"text"',
     "Class of a non-coding RNA.", "ncRNA_class", '/ncRNA_class="miRNA"'),
    ("note", "Note", "text", '"text"', "Free text that the other qualifiers have no place for.", None,
     '/note="start codon uncertain"'),
    ("number", "Number", "text", "unquoted text",
     "Number of an exon or intron counted along the gene.", None, "/number=2"),
    ("old_locus_tag", "Old locus tag", "text", '"text"',
     "A locus tag the gene was known by before.", None, '/old_locus_tag="XYZ0105"'),
    ("operon", "Operon", "text", '"text"', "Name of the operon the feature belongs to.", None,
     '/operon="trp"'),
    ("organelle", "Organelle", "controlled", '"text"',
     "Organelle whose genome holds the sequence.", "organelle",
     '/organelle="mitochondrion"'),
    ("organism", "Organism", "text", '"text"',
     "The scientific (Latin) name of the species the material was "
     "taken from.", None,
     '/organism="Escherichia coli"'),
    ("partial", "Partial", "flag", "none",
     "The feature is not complete in this entry.", None, "/partial",
     "Retired; partial ends are written with < and > in the location."),
    ("PCR_conditions", "PCR conditions", "text", '"text"',
     "Conditions of the PCR that produced the sequence.", None,
     '/PCR_conditions="annealing at 55 C for 30 s"'),
    ("PCR_primers", "PCR primers", "text",
     '"[fwd_name: <text>, ]fwd_seq: <bases>, [rev_name: <text>, ]rev_seq: <bases>"',
     "Names and bases of the primers used to amplify the sequence.", None,
     '/PCR_primers="fwd_seq: acgtgacctagt, rev_seq: ttgcatgcaacg"'),
    ("phenotype", "Phenotype", "text", '"text"',
     "Observable trait that goes with the feature.", None, '/phenotype="ampicillin resistance"'),
    ("plasmid", "Plasmid", "text", '"text"', "Plasmid that carries the sequence.", None,
     '/plasmid="pBR322"'),
    ("pop_variant", "Population variant", "text", '"text"',
     "Population or strain variant the sample represents.", None, '/pop_variant="coastal"'),
    ("product", "Product", "text", '"text"', "Name of the protein or RNA made from the feature.",
     None, '/product="alcohol dehydrogenase"'),
    ("protein_id", "Protein identifier", "text", "<identifier>",
     "Accession and version of the protein translated from a coding sequence.", None,
     '/protein_id="AAA12345.1"'),
    ("proviral", "Proviral", "flag", "none",
     "The viral sequence is integrated into its host's genome.", None, "/proviral"),
    ("pseudo", "Pseudo", "flag", "none",
     "The feature looks like a gene but is not expressed as one.", None, "/pseudo"),
    ("pseudogene", "Pseudogene", "controlled", '"text"',
     "Kind of pseudogene the feature is.", "pseudogene", '/pseudogene="processed"'),
    ("rearranged", "Rearranged", "flag", "none",
     "The immunoglobulin or receptor gene has been rearranged.", None, "/rearranged"),
    ("recombination_class", "Recombination class", "controlled", '"text"',
     "Kind of recombination at this site.", "recombination_class",
     '/recombination_class="meiotic"'),
    ("regulatory_class", "Regulatory class", "controlled", '"text"',
     "Kind of regulatory element.", "regulatory_class", '/regulatory_class="promoter"'),
    ("replace", "Replace", "text", '"text"',
     "The bases that take the place of this region's bases; empty for a deletion.", None,
     '/replace="a"'),
    ("ribosomal_slippage", "Ribosomal slippage", "flag", "none",
     "Translation shifts its reading frame within the coding sequence.", None,
     "/ribosomal_slippage"),
    ("rpt_family", "Repeat family", "text", '"text"', "Family the repeat belongs to.", None,
     '/rpt_family="Alu"'),
    ("rpt_type", "Repeat type", "controlled", "text", "How the repeat is arranged.", "rpt_type",
     "/rpt_type=tandem"),
    ("rpt_unit", "Repeat unit", "text", "location", "One unit of a repeated region.", None,
     "/rpt_unit=10..15", "Retired in favour of /rpt_unit_range and /rpt_unit_seq."),
    ("rpt_unit_range", "Repeat unit range", "location", "<base_range>",
     "Bases of one unit of a repeated region.", None, "/rpt_unit_range=10..15"),
    ("rpt_unit_seq", "Repeat unit sequence", "text", '"text"',
     "Bases of one unit of a repeated region.", None, '/rpt_unit_seq="ca"'),
    ("satellite", "Satellite", "controlled", '"<type>[:<class>][ <identifier>]"',
     "Kind, class and name of a satellite repeat.", "satellite",
     '/satellite="microsatellite:CA-12"'),
    ("segment", "Segment", "text", '"text"',
     "Name of the segment of a segmented genome.", None, '/segment="S"'),
    ("serotype", "Serotype", "text", '"text"',
     "Variety told apart by its antigens.", None, '/serotype="2a"'),
    ("serovar", "Serovar", "text", '"text"',
     "Bacterial variety told apart by its antigens.", None, '/serovar="Typhimurium"'),
    ("sex", "Sex", "text", '"text"', "Whether the organism sampled was male, female or otherwise.", None,
     '/sex="female"'),
    ("specific_host", "Specific host", "text", '"text"', "The organism's host in nature.", None,
     '/specific_host="Glycine max"', "Retired in favour of /host."),
    ("specimen_voucher", "Specimen voucher", "text", '"[<institution>:[<collection>:]]<id>"',
     "Identifier of the specimen kept in a collection.", None,
     '/specimen_voucher="XYZ:Herb:1234"'),
    ("standard_name", "Standard name", "text", '"text"',
     "The name by which the feature is generally known.", None,
     '/standard_name="adh-S"'),
    ("strain", "Strain", "text", '"text"', "Strain the sample came from.", None,
     '/strain="K-12"'),
    ("sub_clone", "Sub-clone", "text", '"text"', "Name of the sub-clone that was sequenced.",
     None, '/sub_clone="pUC-ADH2.1"'),
    ("sub_species", "Subspecies", "text", '"text"', "Subspecies of the organism.", None,
     '/sub_species="japonica"'),
    ("sub_strain", "Sub-strain", "text", '"text"', "Sub-strain the sample came from.", None,
     '/sub_strain="MG1655"'),
    ("tag_peptide", "Tag peptide", "location", "<base_range>",
     "Bases of a tmRNA that code for the tag peptide.", None, "/tag_peptide=88..120"),
    ("tissue_lib", "Tissue library", "text", '"text"',
     "The tissue library that supplied the clone.", None, '/tissue_lib="brain library 3"'),
    ("tissue_type", "Tissue type", "text", '"text"', "Tissue the sample came from.", None,
     '/tissue_type="liver"'),
    ("transgenic", "Transgenic", "flag", "none",
     "The organism carries a gene brought in from elsewhere.", None, "/transgenic"),
    ("translation", "Translation", "text", '"<amino acid sequence>"',
     "Amino acids, in one-letter code, that the coding sequence translates into.", None,
     '/translation="MKTAYIAKQR"'),
    ("transl_except", "Translation exception", "text", "(pos:<location>,aa:<amino_acid>)",
     "A codon that translates differently from what the translation table says.", None,
     "/transl_except=(pos:301..303,aa:Sec)"),
    ("transl_table", "Translation table", "controlled", "integer",
     "Number of the genetic code used to translate the coding sequence; 1 when absent.",
     "transl_table", "/transl_table=11"),
    ("trans_splicing", "Trans-splicing", "flag", "none",
     "The feature is assembled from pieces of separate transcripts.", None, "/trans_splicing"),
    ("transposon", "Transposon", "text", '"text"', "Transposon that carries the sequence.",
     None, '/transposon="Tn5"', "Retired in favour of /mobile_element_type."),
    ("type_material", "Type material", "text", '"<type-of-type> of <organism name>"',
     "States that the sample is type material of a taxon name.", None,
     '/type_material="holotype of Examplea minor"'),
    ("usedin", "Used in", "text", "accnum:feature_label",
     "Another entry's feature that this feature is part of.", None, "/usedin=M12345:cds1",
     RETIRED),
    ("variety", "Variety", "text", '"text"', "Variety of the organism.", None,
     '/variety="alba"'),
    ("virion", "Virion", "flag", "none", "The sequence comes from a virus particle.", None,
     "/virion", RETIRED),
]

# Feature keys: key, display name, definition, required qualifiers, optional
# qualifiers, then optional molecule scope, organism scope and comment.
SOURCE = ["altitude", "bio_material", "cell_line", "cell_type", "chromosome", "clone",
          "clone_lib", "collected_by", "collection_date", "country", "cultivar",
          "culture_collection", "db_xref", "dev_stage", "ecotype", "environmental_sample",
          "focus", "germline", "haplogroup", "haplotype", "host", "identified_by",
          "insertion_seq", "isolate", "isolation_source", "kinetoplast", "lab_host", "lat_lon",
          "macronuclear", "map", "mating_type", "note", "organelle", "PCR_primers", "plasmid",
          "pop_variant", "proviral", "rearranged", "segment", "serotype", "serovar", "sex",
          "specific_host", "specimen_voucher", "strain", "sub_clone", "sub_species",
          "sub_strain", "tissue_lib", "tissue_type", "transgenic", "transposon",
          "type_material", "variety", "virion", "label", "citation"]
CDS = ["artificial_location", "codon", "codon_start", "EC_number", "exception", "function",
       "number", "operon", "partial", "product", "protein_id", "ribosomal_slippage",
       "trans_splicing", "transl_except", "transl_table", "translation", "usedin"] + PSEUDO

KEYS = [
    ("-10_signal", "-10 signal", "Pribnow box: a conserved stretch about ten bases upstream of "
     "where bacterial transcription starts.", [], COMMON + ["operon"], None, "prokaryotes",
     REGULATORY_RETIRED),
    ("-35_signal", "-35 signal", "A conserved stretch about 35 bases upstream of where "
     "bacterial transcription starts, recognised by RNA polymerase.", [], COMMON + ["operon"],
     None, "prokaryotes", REGULATORY_RETIRED),
    ("3'clip", "3' clip", "Stretch at the 3' end of a precursor transcript that processing "
     "removes.", [], COMMON + ["function"], None, None, RETIRED),
    ("3'UTR", "3' UTR", "The untranslated tail of a mature transcript, downstream of "
     "the stop codon.", [], COMMON + ["function", "trans_splicing"]),
    ("5'clip", "5' clip", "Stretch at the 5' end of a precursor transcript that processing "
     "removes.", [], COMMON + ["function"], None, None, RETIRED),
    ("5'UTR", "5' UTR", "The untranslated head of a mature transcript, upstream of "
     "the start codon.", [], COMMON + ["function", "trans_splicing"]),
    ("allele", "Allele", "A related individual or strain has a different sequence here.", [],
     COMMON + ["compare", "frequency", "phenotype", "replace"], None, None,
     "Retired in favour of variation."),
    ("assembly_gap", "Assembly gap", "A stretch of n standing for the unknown bases between "
     "pieces of an assembly.", ["estimated_length", "gap_type"], ["linkage_evidence"]),
    ("attenuator", "Attenuator", "Region where transcription may end early, depending on "
     "how translation proceeds.", [], COMMON + ["operon", "phenotype"], None, "prokaryotes",
     REGULATORY_RETIRED),
    ("C_region", "Constant region", "Constant region of an immunoglobulin or T-cell receptor "
     "chain.", [], COMMON + IMMUNE, None, "eukaryotes"),
    ("CAAT_signal", "CAAT signal", "CAAT box: a conserved stretch upstream of where "
     "eukaryotic transcription starts.", [], COMMON, None, "eukaryotes and eukaryotic viruses",
     REGULATORY_RETIRED),
    ("CDS", "CDS", "Coding sequence: the bases that translate into a protein, from the start "
     "codon to the stop codon.", [], COMMON + CDS),
    ("centromere", "Centromere", "Region of a chromosome where sister chromatids join and the "
     "spindle attaches.", [], ["citation", "db_xref", "experiment", "inference", "note",
                               "standard_name"]),
    ("conflict", "Conflict", "Separate determinations of the same sequence disagree here.",
     ["citation"], COMMON + ["compare", "replace"], None, None, RETIRED),
    ("D-loop", "D-loop", "Displacement loop: region where a short strand displaces one strand "
     "of a double helix, as at a mitochondrial replication origin.", [], COMMON),
    ("D_segment", "Diversity segment", "Diversity segment of an immunoglobulin heavy chain or "
     "a T-cell receptor beta chain.", [], COMMON + IMMUNE, None, "eukaryotes"),
    ("enhancer", "Enhancer", "Element that raises transcription from a promoter regardless of "
     "its distance or orientation.", [], COMMON + BINDING, None, "eukaryotes and eukaryotic "
     "viruses", REGULATORY_RETIRED),
    ("exon", "Exon", "Part of a gene that remains in the mature transcript after splicing.", [],
     COMMON + ["EC_number", "function", "number", "product", "trans_splicing"] + PSEUDO),
    ("gap", "Gap", "Gap of estimated length in the sequence, filled with n.",
     ["estimated_length"], ["experiment", "inference", "map", "note"]),
    ("GC_signal", "GC signal", "GC box: a conserved GC-rich stretch upstream of where "
     "transcription starts.", [], COMMON, None, "eukaryotes", REGULATORY_RETIRED),
    ("gene", "Gene", "The extent of a named gene, with whatever parts it has.",
     [], COMMON + ["function", "operon", "partial", "phenotype", "product", "trans_splicing"]
     + PSEUDO),
    ("iDNA", "Intervening DNA", "DNA removed by recombination, as during the development of "
     "some ciliates.", [], COMMON + ["function", "number"]),
    ("intron", "Intron", "Part of a transcript that splicing removes.", [],
     COMMON + ["cons_splice", "function", "number", "trans_splicing"] + PSEUDO),
    ("J_segment", "Joining segment", "Joining segment of an immunoglobulin or T-cell receptor "
     "chain.", [], COMMON + IMMUNE, None, "eukaryotes"),
    ("LTR", "Long terminal repeat", "Long repeat at each end of a retrovirus or "
     "retrotransposon.", [], COMMON + ["function"]),
    ("mat_peptide", "Mature peptide", "Bases that code for the mature protein after "
     "processing has cut away other parts.", [], COMMON + ["EC_number", "function",
                                                          "product"] + PSEUDO),
    ("misc_binding", "Misc. binding site", "Site where a molecule binds that no other key "
     "describes.", ["bound_moiety"], COMMON + ["function"]),
    ("misc_difference", "Misc. difference", "The sequence here differs from another "
     "determination in a way that no other key describes.", [],
     COMMON + ["clone", "compare", "phenotype", "replace"]),
    ("misc_feature", "Misc. feature", "A region of interest for which no more specific key "
     "exists.", [], COMMON + ["function", "number", "phenotype", "product"] + PSEUDO),
    ("misc_recomb", "Misc. recombination", "Site of a recombination that no other key "
     "describes.", [], COMMON + ["recombination_class"]),
    ("misc_RNA", "Misc. RNA", "An RNA that fits none of the more specific RNA keys.",
     [], COMMON + RNA),
    ("misc_signal", "Misc. signal", "A control signal that no other key describes.", [],
     COMMON + ["function", "operon", "phenotype"], None, None, REGULATORY_RETIRED),
    ("misc_structure", "Misc. structure", "A folded structure of the nucleic acid that the stem_loop "
     "and D-loop keys do not cover.", [], COMMON + ["function"]),
    ("mobile_element", "Mobile element", "A stretch of the genome occupied by a transposon, "
     "integron or other element that can move.", ["mobile_element_type"], COMMON + REPEAT + ["function"]),
    ("modified_base", "Modified base", "A base that is chemically modified.", ["mod_base"],
     COMMON + ["frequency"]),
    ("mRNA", "mRNA", "Messenger RNA: the mature transcript that is translated, with its "
     "untranslated ends.", [], COMMON + RNA + ["artificial_location"]),
    ("mutation", "Mutation", "A related strain has a sudden, heritable change here.", [],
     COMMON + ["frequency", "phenotype", "replace"], None, None,
     "Retired in favour of variation."),
    ("N_region", "N region", "Extra bases inserted between rearranged immunoglobulin "
     "segments.", [], COMMON + IMMUNE, None, "eukaryotes"),
    ("ncRNA", "ncRNA", "A transcript that is not translated and that no other RNA key "
     "describes.", ["ncRNA_class"], COMMON + RNA),
    ("old_sequence", "Old sequence", "The bases here replace those of an earlier version of the "
     "entry.",
     [], COMMON + ["compare", "replace"], None, None,
     "Needs /citation or /compare."),
    ("operon", "Operon", "Region of genes transcribed together under shared control.",
     ["operon"], COMMON + ["function", "phenotype"] + PSEUDO),
    ("oriT", "Origin of transfer", "Where a DNA molecule starts to be passed on during "
     "conjugation.", [], COMMON + REPEAT + ["bound_moiety", "direction"]),
    ("polyA_signal", "PolyA signal", "Site that directs cleavage and polyadenylation of a "
     "transcript.", [], COMMON, None, None, REGULATORY_RETIRED),
    ("polyA_site", "PolyA site", "Base to which poly(A) is added after cleavage of a "
     "transcript.", [], COMMON),
    ("precursor_RNA", "Precursor RNA", "A transcript before processing into its mature "
     "form.", [], COMMON + ["function", "operon", "product", "trans_splicing"]),
    ("prim_transcript", "Primary transcript", "The unprocessed transcript, as transcription "
     "made it.", [], COMMON + ["function", "operon"]),
    ("primer_bind", "Primer binding site", "Site where a primer for replication, "
     "transcription or PCR binds.", [], COMMON + ["PCR_conditions"]),
    ("promoter", "Promoter", "Region where RNA polymerase binds to begin transcription.", [],
     COMMON + BINDING + ["operon", "phenotype"] + PSEUDO, None, None, REGULATORY_RETIRED),
    ("propeptide", "Propeptide", "Bases that code for a part of a precursor protein that "
     "processing removes.", [], COMMON + ["function", "product"]),
    ("protein_bind", "Protein binding site", "Site where a protein binds specifically.",
     ["bound_moiety"], COMMON + ["function", "operon"]),
    ("RBS", "Ribosome binding site", "Site where the ribosome binds to begin translation.", [],
     COMMON, None, None, REGULATORY_RETIRED),
    ("regulatory", "Regulatory region", "An element that steers gene expression, replication or "
     "the state of chromatin.", ["regulatory_class"],
     COMMON + BINDING + ["operon", "phenotype"] + PSEUDO),
    ("rep_origin", "Replication origin", "Site where replication of DNA starts.", [],
     COMMON + ["direction"]),
    ("repeat_region", "Repeat region", "A stretch made of repeated copies of a unit.", [],
     COMMON + REPEAT + ["function", "insertion_seq", "rpt_unit", "transposon"]),
    ("repeat_unit", "Repeat unit", "One unit of a repeated region.", [],
     COMMON + REPEAT + ["function", "rpt_unit"], None, None,
     "Retired in favour of repeat_region with /rpt_unit_range."),
    ("rRNA", "rRNA", "Ribosomal RNA, part of the ribosome.", [], COMMON + RNA),
    ("S_region", "Switch region", "Switch region of an immunoglobulin heavy chain gene.", [],
     COMMON + IMMUNE, None, "eukaryotes"),
    ("satellite", "Satellite", "Many tandem repeats of a short sequence.", [],
     COMMON + REPEAT, None, None, "Retired in favour of repeat_region with /satellite."),
    ("scRNA", "scRNA", "Small cytoplasmic RNA.", [], COMMON + RNA, None, None,
     "Retired in favour of ncRNA."),
    ("sig_peptide", "Signal peptide", "Bases that code for the signal peptide that sends a "
     "protein out of the cell or into a membrane.", [], COMMON + ["function", "product"]
     + PSEUDO),
    ("snoRNA", "snoRNA", "Small nucleolar RNA.", [], COMMON + RNA, None, None,
     "Retired in favour of ncRNA."),
    ("snRNA", "snRNA", "Small nuclear RNA.", [], COMMON + RNA, None, None,
     "Retired in favour of ncRNA."),
    ("source", "Source", "The organism and material the whole sequence, or a stretch of it, "
     "comes from.", ["organism", "mol_type"], SOURCE, None, None,
     "Every entry needs one spanning the whole sequence."),
    ("stem_loop", "Stem loop", "Hairpin: a double-stranded stem closed by a loop, formed "
     "within one strand.", [], COMMON + ["function", "operon"]),
    ("STS", "Sequence tagged site", "Short, unique sequence whose position in the genome is "
     "mapped.", [], COMMON),
    ("TATA_signal", "TATA signal", "TATA box: a conserved AT-rich stretch upstream of where "
     "transcription starts.", [], COMMON, None, "eukaryotes and eukaryotic viruses",
     REGULATORY_RETIRED),
    ("telomere", "Telomere", "Region of repeats at the end of a linear chromosome.", [],
     ["citation", "db_xref", "experiment", "inference", "note", "standard_name"] + REPEAT),
    ("terminator", "Terminator", "Sequence at the end of a transcript where RNA polymerase "
     "stops.", [], COMMON + ["operon"], None, None, REGULATORY_RETIRED),
    ("tmRNA", "tmRNA", "Transfer-messenger RNA, which rescues stalled ribosomes by acting as "
     "both tRNA and mRNA.", [], COMMON + RNA + ["tag_peptide"], None, "prokaryotes and "
     "organelles"),
    ("transit_peptide", "Transit peptide", "Bases that code for the peptide that guides a "
     "protein into an organelle.", [], COMMON + ["function", "product"] + PSEUDO),
    ("tRNA", "tRNA", "Transfer RNA, which brings an amino acid to the ribosome.", [],
     COMMON + RNA + ["anticodon"]),
    ("unsure", "Unsure", "The authors are not sure of the bases here.", [],
     COMMON + ["compare", "replace"]),
    ("V_region", "Variable region", "Variable region of an immunoglobulin or T-cell receptor "
     "chain.", [], COMMON + IMMUNE, None, "eukaryotes"),
    ("V_segment", "Variable segment", "Variable segment of an immunoglobulin or T-cell "
     "receptor chain.", [], COMMON + IMMUNE, None, "eukaryotes"),
    ("variation", "Variation", "Related strains or individuals have different sequences "
     "here.", [], COMMON + ["compare", "frequency", "phenotype", "product", "replace"]),
]

# Vocabularies: allowed value to our short explanation.
VOCABULARIES = {
    "artificial_location": {
        "heterogeneous population sequenced": "the sample mixed sequences that differ here",
        "low-quality sequence region": "the bases here are poorly determined",
    },
    "codon_start": {
        "1": "the first base begins a codon",
        "2": "the second base begins a codon",
        "3": "the third base begins a codon",
    },
    "direction": {
        "LEFT": "towards the 5' end",
        "RIGHT": "towards the 3' end",
        "BOTH": "both ways",
    },
    "evidence": {
        "EXPERIMENTAL": "shown by experiment",
        "NOT_EXPERIMENTAL": "predicted or inferred",
    },
    "exception": {
        "RNA editing": "the transcript is edited before translation",
        "reasons given in citation": "the cited reference explains it",
        "rearrangement required for product": "the gene must rearrange first",
        "annotated by transcript or proteomic data": "the product was seen directly",
        "alternative start codon": "translation starts at an unusual codon",
        "low-quality sequence region": "the bases here are poorly determined",
        "ribosomal slippage": "the reading frame shifts during translation",
        "trans-splicing": "pieces of separate transcripts are joined",
        "nonconsensus splice site": "a splice site departs from the consensus",
    },
    "gap_type": {name: "assembly gap " + name for name in [
        "between scaffolds", "within scaffold", "telomere", "centromere", "short arm",
        "heterochromatin", "repeat within scaffold", "repeat between scaffolds",
        "contamination", "unknown"]},
    "linkage_evidence": {
        "pcr": "a PCR product spans the gap",
        "paired-ends": "paired reads lie on both sides",
        "align genus": "alignment to a genome of the same genus",
        "align xgenus": "alignment to a genome of another genus",
        "align trnscpt": "alignment to a transcript",
        "within clone": "both sides lie in one clone",
        "clone contig": "overlapping clones span the gap",
        "map": "a genetic or physical map orders both sides",
        "strobe": "long strobed reads span the gap",
        "proximity ligation": "contact data links both sides",
        "unspecified": "no particular evidence",
    },
    "mobile_element_type": {
        "transposon": "moves by cutting and pasting DNA",
        "retrotransposon": "moves through an RNA copy",
        "integron": "captures gene cassettes",
        "insertion sequence": "a small transposon carrying only what it needs to move",
        "non-LTR retrotransposon": "a retrotransposon without long terminal repeats",
        "SINE": "short interspersed element",
        "MITE": "miniature inverted-repeat element",
        "LINE": "long interspersed element",
        "other": "none of these; name it after a colon",
    },
    "mol_type": {
        "genomic DNA": "DNA of a genome",
        "genomic RNA": "RNA genome, as of RNA viruses",
        "mRNA": "messenger RNA",
        "tRNA": "transfer RNA",
        "rRNA": "ribosomal RNA",
        "other RNA": "RNA of another kind",
        "other DNA": "DNA of another kind",
        "transcribed RNA": "a transcript of no kind listed here",
        "viral cRNA": "copy of a viral RNA genome",
        "unassigned DNA": "DNA whose kind is not known",
        "unassigned RNA": "RNA whose kind is not known",
        "pre-RNA": "transcript before processing (older entries)",
        "snoRNA": "small nucleolar RNA (older entries)",
        "snRNA": "small nuclear RNA (older entries)",
        "scRNA": "small cytoplasmic RNA (older entries)",
    },
    "ncRNA_class": {name: "non-coding RNA class " + name for name in [
        "antisense_RNA", "autocatalytically_spliced_intron", "ribozyme",
        "hammerhead_ribozyme", "lncRNA", "RNase_P_RNA", "RNase_MRP_RNA", "telomerase_RNA",
        "guide_RNA", "rasiRNA", "scRNA", "siRNA", "miRNA", "piRNA", "pre_miRNA", "snoRNA",
        "snRNA", "SRP_RNA", "vault_RNA", "Y_RNA", "other"]},
    "organelle": {
        "chromatophore": "photosynthetic body of some amoebae",
        "hydrogenosome": "hydrogen-producing organelle",
        "mitochondrion": "mitochondrion",
        "nucleomorph": "remnant nucleus of an engulfed alga",
        "plastid": "plastid of unstated kind",
        "mitochondrion:kinetoplast": "kinetoplast of a mitochondrion",
        "plastid:chloroplast": "chloroplast",
        "plastid:apicoplast": "apicoplast",
        "plastid:chromoplast": "chromoplast",
        "plastid:cyanelle": "cyanelle",
        "plastid:leucoplast": "leucoplast",
        "plastid:proplastid": "proplastid",
    },
    "pseudogene": {
        "processed": "copied back into the genome from a transcript",
        "unprocessed": "arose by duplication and decay",
        "unitary": "the only copy, silenced in this lineage",
        "allelic": "silenced in some individuals only",
        "unknown": "origin not known",
    },
    "recombination_class": {
        "meiotic": "recombination in meiosis",
        "mitotic": "recombination in mitosis",
        "non_allelic_homologous": "between similar sequences at different places",
        "chromosome_breakpoint": "where a rearranged chromosome breaks",
        "other": "another kind; explain in a note",
    },
    "regulatory_class": {name: "regulatory element " + name for name in [
        "attenuator", "CAAT_signal", "DNase_I_hypersensitive_site", "enhancer",
        "enhancer_blocking_element", "GC_signal", "imprinting_control_region", "insulator",
        "locus_control_region", "matrix_attachment_region", "minus_10_signal",
        "minus_35_signal", "polyA_signal_sequence", "promoter",
        "recoding_stimulatory_region", "replication_regulatory_region", "response_element",
        "ribosome_binding_site", "riboswitch", "silencer", "TATA_box", "terminator",
        "transcriptional_cis_regulatory_region", "uORF", "other"]},
    "rpt_type": {
        "tandem": "units follow one another directly",
        "inverted": "units face each other",
        "flanking": "repeats on both sides of a region",
        "terminal": "repeats at the ends of a region",
        "direct": "units in the same orientation, apart",
        "dispersed": "copies scattered through the genome",
        "nested": "a repeat inside another",
        "long_terminal_repeat": "long repeat at the ends of a retroelement",
        "non_LTR_retrotransposon_polymeric_tract": "tract at the end of a non-LTR element",
        "X_element_combinatorial_repeat": "repeat of yeast subtelomeric X elements",
        "Y_prime_element": "yeast subtelomeric Y' element",
        "telomeric_repeat": "repeat of a telomere",
        "centromeric_repeat": "repeat of a centromere",
        "engineered_foreign_repetitive_element": "repeat brought in by engineering",
        "other": "another arrangement",
    },
    "satellite": {
        "satellite": "long tandem repeats",
        "microsatellite": "repeats of a few bases",
        "minisatellite": "repeats of about ten to a hundred bases",
    },
    "transl_table": {str(number): name for number, name in [
        (1, "Standard"), (2, "Vertebrate Mitochondrial"), (3, "Yeast Mitochondrial"),
        (4, "Mold, Protozoan, Coelenterate Mitochondrial and Mycoplasma/Spiroplasma"),
        (5, "Invertebrate Mitochondrial"), (6, "Ciliate, Dasycladacean and Hexamita Nuclear"),
        (9, "Echinoderm and Flatworm Mitochondrial"), (10, "Euplotid Nuclear"),
        (11, "Bacterial, Archaeal and Plant Plastid"), (12, "Alternative Yeast Nuclear"),
        (13, "Ascidian Mitochondrial"), (14, "Alternative Flatworm Mitochondrial"),
        (15, "Blepharisma Nuclear"), (16, "Chlorophycean Mitochondrial"),
        (21, "Trematode Mitochondrial"), (22, "Scenedesmus obliquus Mitochondrial"),
        (23, "Thraustochytrium Mitochondrial"), (24, "Rhabdopleuridae Mitochondrial"),
        (25, "Candidate Division SR1 and Gracilibacteria"),
        (26, "Pachysolen tannophilus Nuclear"), (27, "Karyorelict Nuclear"),
        (28, "Condylostoma Nuclear"), (29, "Mesodinium Nuclear"), (30, "Peritrich Nuclear"),
        (31, "Blastocrithidia Nuclear"), (33, "Cephalodiscidae Mitochondrial")]},
}


def qualifier_entry(row):
    name, display, value_type, value_format, definition, *rest = row
    vocabulary, example, comment = (rest + [None, None, None])[:3]
    entry = {"name": display, "type": value_type, "format": value_format,
             "definition": definition}
    for key, value in (("vocabulary", vocabulary), ("example", example), ("comment", comment)):
        if value is not None:
            entry[key] = value
    return name, entry


def key_entry(row, qualifier_names):
    key, display, definition, required, optional, *rest = row
    mol_scope, org_scope, comment = (rest + [None, None, None])[:3]
    for name in required + optional:
        assert name in qualifier_names, f"{key} names the unknown qualifier {name}"
    # Each name once, in first-listed order; required ones are not repeated as optional.
    optional = [n for i, n in enumerate(optional) if n not in optional[:i] and n not in required]
    entry = {"name": display, "definition": definition, "req_qual": required,
             "opt_qual": optional, "mol_scope": mol_scope or "any",
             "org_scope": org_scope or "any"}
    if comment is not None:
        entry["comment"] = comment
    return key, entry


def main():
    qualifiers = dict(qualifier_entry(row) for row in QUALIFIERS)
    for entry in qualifiers.values():
        assert entry.get("vocabulary") in (None, *VOCABULARIES), entry
    keys = dict(key_entry(row, qualifiers) for row in KEYS)
    root = {"keys": keys, "qualifiers": qualifiers, "vocabularies": VOCABULARIES}
    target = pathlib.Path(__file__).resolve().parent.parent / "resources" / "FeatureTableDefinitions.plist"
    with open(target, "wb") as out:
        plistlib.dump(root, out, sort_keys=True)
    print(f"{target}: {len(keys)} keys, {len(qualifiers)} qualifiers, "
          f"{len(VOCABULARIES)} vocabularies")


if __name__ == "__main__":
    main()
