#!/usr/bin/python3
"""Writes REBASE "withrefm" and "proto" files for EMBOSS's rebaseextract from the enzyme
list of the Staden package, with the suppliers and prototypes of its REBASE Bairoch file.

    make-rebase.py RENZYM.ALL [renzyme_bairoch] WITHREFM PROTO

An enzyme line of the Staden list reads "Name/SITE//" or "Name/TOP/BOTTOM//": each strand
5' to 3' with "'" where it is cut, padded with N up to the cut when that lies outside the
recognition site. One strand means a palindrome, cut symmetrically.
"""
import re
import sys


def read_enzymes(path):
    enzymes = []
    with open(path, encoding="latin-1") as lines:
        for line in lines:
            fields = line.strip().split("/")
            if len(fields) < 3 or not fields[0]:
                continue
            strands = [field for field in fields[1:] if field]
            enzymes.append((fields[0], strands))
    return enzymes


def read_bairoch(path):
    """Supplier names by code, and the supplier codes and the prototype of each enzyme,
    from a Bairoch file."""
    names, codes, prototypes, enzyme = {}, {}, {}, None
    if path is None:
        return names, codes, prototypes
    with open(path, encoding="latin-1") as lines:
        for line in lines:
            supplier = re.match(r"^CC\s+([A-Z])=(.+?)\s*$", line)
            if supplier:
                names[supplier.group(1)] = supplier.group(2)
            elif line.startswith("ID   "):
                enzyme = line[5:].strip()
            elif line.startswith("CR   ") and enzyme:
                codes[enzyme] = re.sub(r"[^A-Z]", "", line[5:])
            elif line.startswith("PT   ") and enzyme:
                prototypes[enzyme] = line[5:].strip()
    return names, codes, prototypes


def site_text(strands):
    """The site in REBASE notation: "G^AATTC", "GGTCTC(1/5)" or "(8/13)SITE"; None when
    the two strands cannot be lined up."""
    top = strands[0]
    letters = top.replace("'", "")
    if "'" not in top:
        return letters
    if len(strands) == 1:
        # A palindrome padded on one side only is padded alike on the other.
        lead = len(letters) - len(letters.lstrip("N"))
        trail = len(letters) - len(letters.rstrip("N"))
        top = "N" * max(0, trail - lead) + top + "N" * max(0, lead - trail)
        return top.replace("'", "^")
    bottom = strands[1]
    if len(bottom.replace("'", "")) != len(letters) or "'" not in bottom:
        return None
    top_cut = top.index("'")
    bottom_cut = len(letters) - bottom.index("'")
    lead = len(letters) - len(letters.lstrip("N"))
    site = letters.strip("N")
    top_cut -= lead
    bottom_cut -= lead
    if 0 <= top_cut <= len(site) and bottom_cut == len(site) - top_cut:
        return site[:top_cut] + "^" + site[top_cut:]
    if top_cut >= 0 and bottom_cut >= 0:
        return "%s(%d/%d)" % (site, top_cut - len(site), bottom_cut - len(site))
    if top_cut < 0 and bottom_cut < 0:
        return "(%d/%d)%s" % (-top_cut, -bottom_cut, site)
    return None


def reverse_complement(site):
    pairs = str.maketrans("ACGTRYKMBDHVNSW", "TGCAYRMKVHDBNSW")
    return site.translate(pairs)[::-1]


def both_sides(first, second):
    """One site for an enzyme that the list gives twice, once for each side of the site it
    cuts on: the second line is the other strand's view, "(8/13)SITE(12/7)" in REBASE."""
    cut = re.compile(r"^([A-Z]+)\((-?\d+)/(-?\d+)\)$")
    one, other = cut.match(first), cut.match(second)
    if not one or not other or reverse_complement(one.group(1)) != other.group(1):
        return None
    return "(%s/%s)%s" % (other.group(3), other.group(2), first)


def main(arguments):
    if len(arguments) not in (3, 4):
        sys.exit("usage: make-rebase.py RENZYM.ALL [renzyme_bairoch] WITHREFM PROTO")
    enzyme_file, withrefm, proto = arguments[0], arguments[-2], arguments[-1]
    names, codes, prototypes = read_bairoch(arguments[1] if len(arguments) == 4 else None)
    sites = {}
    for name, strands in read_enzymes(enzyme_file):
        site = site_text(strands)
        if site is None:
            print("make-rebase: skipping %s: strands do not line up" % name, file=sys.stderr)
        elif name in sites:
            sites[name] = both_sides(sites[name], site) or sites[name]
        else:
            sites[name] = site
    if not sites:
        sys.exit("make-rebase: no enzymes in " + enzyme_file)
    # rebaseextract makes the isoschizomer groups of restrict's -limit from each enzyme's
    # first isoschizomer that the proto file lists with the very same site.
    prototype = {}
    for name, site in sites.items():
        other = prototypes.get(name)
        if other and other != name and sites.get(other) == site:
            prototype[name] = other

    header = "REBASE version 100%s%s.100\n\nRich Roberts%sJan 01 2001\n\n"
    with open(withrefm, "w", encoding="latin-1") as out:
        out.write(header % (" " * 46, "withrefm", " " * 52))
        out.write("REBASE codes for commercial sources of enzymes\n\n")
        for code in sorted(names):
            out.write("                %s        %s\n" % (code, names[code]))
        out.write("\n")
        for name, site in sites.items():
            out.write("<1>%s\n<2>%s\n<3>%s\n<4>\n<5>\n<6>\n<7>%s\n<8>\n\n"
                      % (name, prototype.get(name, ""), site, codes.get(name, "")))
    with open(proto, "w", encoding="latin-1") as out:
        out.write(header % (" " * 49, "proto", " " * 52))
        for name in sorted(set(prototype.values())):
            out.write("%-21s%s\n" % (name, sites[name]))
        out.write("\n")


if __name__ == "__main__":
    main(sys.argv[1:])
