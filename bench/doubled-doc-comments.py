#!/usr/bin/env python3
"""Counts the doc comments that are directly followed by another doc comment (nothing but white
space between) in the Java files under each folder given, and prints one count per folder.

    bench/doubled-doc-comments.py FOLDER...

A doc comment begins with "/**" and is not the empty comment "/**/". Comments, text blocks and
string and character literals are found as Java's lexical rules have them, so "/**" inside a
string or a comment is not taken for a doc comment.
"""
import os
import re
import sys

# Leftmost first, as a lexer meets them: a region can only begin where none is open.
TOKENS = re.compile(
    rb'/\*.*?(?:\*/|\Z)'                      # block comment, to the end if unterminated
    rb'|//[^\r\n]*'                           # line comment
    rb'|"""(?:\\.|[^\\])*?(?:"""|\Z)'         # text block
    rb'|"(?:\\[^\r\n]|[^"\\\r\n])*"?'         # string literal, to the line end if unterminated
    rb"|'(?:\\[^\r\n]|[^'\\\r\n])*'?",        # character literal, likewise
    re.S)
WHITE = re.compile(rb'[ \t\f\r\n]*\Z')


def is_doc(token):
    return token.startswith(b'/**') and token != b'/**/'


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
        for root, _, names in os.walk(folder):
            for name in names:
                if name.endswith('.java'):
                    with open(os.path.join(root, name), 'rb') as f:
                        total += doubled(f.read())
        print(f'{total}\t{folder}')


if __name__ == '__main__':
    main(sys.argv[1:])
