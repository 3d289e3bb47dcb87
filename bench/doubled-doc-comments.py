#!/usr/bin/env python3
"""Counts the doc comments that are directly followed by another doc comment (nothing but white
space between) in the Java files under each folder given, and prints one count per folder.

    bench/doubled-doc-comments.py FOLDER...

A doc comment begins with "/**" and is not the empty comment "/**/". Comments, text blocks and
string and character literals are found as Java's lexical rules have them, so "/**" inside a
string or a comment is not taken for a doc comment.
"""
import re
import sys

from java_tokens import TOKENS, is_doc, java_files

WHITE = re.compile(rb'[ \t\f\r\n]*\Z')


def doubled(text):
    count = 0
    previous_doc_end = None
    for match in TOKENS.finditer(text):
        token = match.group()
        if (is_doc(token) and previous_doc_end is not None
                and WHITE.match(text, previous_doc_end, match.start())):
            count += 1
        previous_doc_end = match.end() if is_doc(token) else None
    return count


def main(folders):
    for folder in folders:
        total = 0
        for name in java_files(folder):
            with open(name, 'rb') as f:
                total += doubled(f.read())
        print(f'{total}\t{folder}')


if __name__ == '__main__':
    main(sys.argv[1:])
