#!/usr/bin/env python3
"""Writes charsets_table.inc: the upper halves (bytes 80-FF) of the 8-bit
character sets that locales, files and Hunspell dictionaries name, from
Python's own codecs. Run it again only to add a set:

    python3 src/text/make_charsets.py > src/text/charsets_table.inc
"""
import codecs

# Each set's name as names are compared (lower case, letters and digits
# only: "ISO-8859-1" is iso88591) and the codec that holds its characters.
SETS = [
    ("iso88591", "iso8859_1"), ("iso88592", "iso8859_2"), ("iso88593", "iso8859_3"),
    ("iso88594", "iso8859_4"), ("iso88595", "iso8859_5"), ("iso88596", "iso8859_6"),
    ("iso88597", "iso8859_7"), ("iso88598", "iso8859_8"), ("iso88599", "iso8859_9"),
    ("iso885910", "iso8859_10"), ("iso885911", "iso8859_11"), ("iso885913", "iso8859_13"),
    ("iso885914", "iso8859_14"), ("iso885915", "iso8859_15"), ("iso885916", "iso8859_16"),
    ("koi8r", "koi8_r"), ("koi8u", "koi8_u"), ("cp1251", "cp1251"), ("cp1252", "cp1252"),
    ("tis620", "tis_620"),
]

print("// Written by make_charsets.py: bytes 80-FF of each set, 0 where the set has no character.")
for name, codec in SETS:
    codes = []
    for b in range(0x80, 0x100):
        try:
            codes.append(ord(codecs.decode(bytes([b]), codec)))
        except UnicodeDecodeError:
            codes.append(0)
    rows = []
    for i in range(0, 128, 8):
        rows.append("     " + ", ".join("0x%04X" % c for c in codes[i:i + 8]) + ",")
    print('{"%s",\n {\n%s\n }},' % (name, "\n".join(rows)))
