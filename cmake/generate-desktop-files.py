#!/usr/bin/env python3
"""Writes the desktop's view of the application from the document types of its Info.plist:
   generate-desktop-files.py INFO_PLIST DESKTOP_TEMPLATE DESKTOP_OUT MIME_OUT

Every document type becomes a shared-mime-info type, application/x-tarmelo-<name>, with a
glob per file extension, and the desktop entry lists them all, so that each format the
application opens also opens from the file manager. An extension claimed by an earlier
document type stays with it. Sequence and structure formats are text; a document type that
is a folder package keeps only its extension.
"""
import plistlib
import re
import sys
from xml.sax.saxutils import escape, quoteattr

TEXT_DOCUMENT_CLASSES = {"QMSequenceDocument", "QMMoleculeStructureDocument"}


def mime_type(type_name):
    slug = re.sub(r"[^a-z0-9]+", "-", type_name.lower()).strip("-")
    return "application/x-tarmelo-" + slug


def mime_types(document_types):
    claimed = set()
    for document_type in document_types:
        name = document_type["CFBundleTypeName"]
        extensions = [e for e in document_type.get("CFBundleTypeExtensions", [])
                      if e.lower() not in claimed]
        claimed.update(e.lower() for e in extensions)
        if extensions:
            yield name, mime_type(name), extensions, document_type


def mime_package(types):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!-- Generated from the document types of Info.plist. -->',
             '<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">']
    for name, mime, extensions, document_type in types:
        lines.append("  <mime-type type=%s>" % quoteattr(mime))
        lines.append("    <comment>%s</comment>" % escape(name))
        if (document_type.get("NSDocumentClass") in TEXT_DOCUMENT_CLASSES
                and not document_type.get("LSTypeIsPackage")):
            lines.append('    <sub-class-of type="text/plain"/>')
        for extension in extensions:
            lines.append("    <glob pattern=%s/>" % quoteattr("*." + extension))
        lines.append("  </mime-type>")
    lines.append("</mime-info>")
    return "\n".join(lines) + "\n"


def main(info_plist, desktop_template, desktop_out, mime_out):
    with open(info_plist, "rb") as file:
        info = plistlib.load(file)
    types = list(mime_types(info.get("CFBundleDocumentTypes", [])))
    with open(mime_out, "w", encoding="utf-8") as file:
        file.write(mime_package(types))
    with open(desktop_template, encoding="utf-8") as file:
        entry = file.read()
    entry = entry.replace("@TARMELO_MIME_TYPES@", "".join(t[1] + ";" for t in types))
    with open(desktop_out, "w", encoding="utf-8") as file:
        file.write(entry)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
