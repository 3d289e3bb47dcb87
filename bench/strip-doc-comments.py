#!/usr/bin/env python3
"""Removes every doc comment from the Java files under a folder, in place, and prints how many
files and comments it took them from.

    bench/strip-doc-comments.py FOLDER

Doc comments are found as java_tokens finds them, so "/**" in a string, a text block or another
comment is left alone, and so is the empty comment "/**/". A comment that is alone on its lines
goes with those lines; one beside code goes with the blanks that would be left at the line's end
or before the code that followed it, so that no line is left ending in white space.
"""
import sys

from java_tokens import TOKENS, is_doc, java_files

BLANKS = b' \t\f'


def strip(text):
    """The text without its doc comments, and how many there were."""
    kept = []
    position = 0
    removed = 0
    for match in TOKENS.finditer(text):
        if not is_doc(match.group()):
            continue
        start, end = match.start(), match.end()
        line_start = text.rfind(b'\n', 0, start) + 1
        alone_before = text[line_start:start].strip(BLANKS) == b''
        after = end
        while after < len(text) and text[after] in BLANKS:
            after += 1
        at_line_end = after == len(text) or text[after:after + 1] in (b'\r', b'\n')
        if alone_before and at_line_end:
            # The whole lines go, their line end included.
            start = line_start
            if text[after:after + 2] == b'\r\n':
                after += 2
            elif after < len(text):
                after += 1
        elif at_line_end:
            # Code before it: the blanks between the code and the comment go with it.
            while start > line_start and text[start - 1] in BLANKS:
                start -= 1
        # Otherwise code follows on the line: it takes the comment's place, its blanks dropped.
        kept.append(text[position:start])
        position = after
        removed += 1
    kept.append(text[position:])
    return b''.join(kept), removed


def main(folder):
    files = comments = 0
    for name in java_files(folder):
        with open(name, 'rb') as f:
            text, removed = strip(f.read())
        if removed:
            with open(name, 'wb') as f:
                f.write(text)
            files += 1
            comments += removed
    print(f'{comments} doc comments removed from {files} files')


if __name__ == '__main__':
    main(sys.argv[1])
