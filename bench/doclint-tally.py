#!/usr/bin/env python3
"""Reads the output of javac -Xdoclint runs and counts its doc comment faults by kind.

    bench/doclint-tally.py LABEL=LOG...            a table: one row per kind, one column per log
    bench/doclint-tally.py --shared TREE LOG       the "no comment" warnings of LOG, a log of a
                                                   javac run in TREE, sorted by where their
                                                   declaration is; exits 1 unless every one
                                                   shares its line with earlier code

A kind is the message with the name it is about left out ("no @param for key" counts as
"no @param"). javac's warnings about internal proprietary API are no doc comment faults and are
left out; every error is counted, under its message.
"""
import os
import re
import sys
from collections import Counter

DIAGNOSTIC = re.compile(r'^(?P<file>[^:\n]+\.java):(?P<line>\d+): (?P<kind>warning|error): '
                        r'(?P<message>.*)$')
# The name a message is about, left out of its kind.
ABOUT = re.compile(r'^(no @param|no @throws|@param name not found|exception not thrown|'
                   r'reference not found|unknown tag)\b.*')


def diagnostics(log):
    """(file, line, kind, message, source line, caret column) for each diagnostic of the log."""
    with open(log, encoding='utf-8', errors='replace') as f:
        lines = f.read().split('\n')
    for i, text in enumerate(lines):
        match = DIAGNOSTIC.match(text)
        if not match:
            continue
        source = lines[i + 1] if i + 1 < len(lines) else ''
        caret = lines[i + 2] if i + 2 < len(lines) else ''
        column = caret.find('^') if caret.strip() == '^' else -1
        yield (match['file'], int(match['line']), match['kind'], match['message'], source,
               column)


def kind_of(kind, message):
    if kind == 'warning' and 'internal proprietary API' in message:
        return None
    about = ABOUT.match(message)
    text = about.group(1) if about else message
    # Long messages are cut, so that the table stays narrow; the start tells them apart.
    text = text if len(text) <= 48 else text[:45] + '...'
    return text if kind == 'warning' else 'error: ' + text


def tally(labelled_logs):
    counts = {}
    for label, log in labelled_logs:
        counts[label] = Counter(k for d in diagnostics(log) if (k := kind_of(d[2], d[3])))
    kinds = sorted(set().union(*counts.values()),
                   key=lambda k: (-max(c[k] for c in counts.values()), k))
    labels = [label for label, _ in labelled_logs]
    width = max([len(k) for k in kinds] + [20])
    print(f'{"doclint":<{width}}' + ''.join(f'{label:>12}' for label in labels))
    for k in kinds:
        print(f'{k:<{width}}' + ''.join(f'{counts[label][k]:>12}' for label in labels))
    if not kinds:
        print('(nothing reported)')


# Bracketed parts of a line that hold no separator of declarations: annotation arguments, type
# arguments and string literals.
BRACKETED = re.compile(r'"(?:\\.|[^"\\])*"|\([^()]*\)|<[^<>]*>')
SEPARATOR = re.compile(r'[;{},]|\*/')


def shares_line(source, column):
    """Whether the declaration whose name is at column of source follows other code."""
    before = source[:column]
    while True:
        plain = BRACKETED.sub('', before)
        if plain == before:
            break
        before = plain
    return SEPARATOR.search(before) is not None


def follows_markdown_line(tree, file, line):
    """Whether the nearest line above the declaration's that is neither blank nor an annotation
    begins with "///" (a doc comment from Java 23 on, a plain comment before)."""
    with open(os.path.join(tree, file), 'rb') as f:
        lines = f.read().decode('utf-8', 'replace').split('\n')
    for above in reversed(lines[:line - 1]):
        text = above.strip()
        if text and not text.startswith('@'):
            return text.startswith('///')
    return False


def shared(tree, log):
    """Sorts the "no comment" warnings and tells whether all of them are on declarations that
    share their line."""
    kinds = {}
    for file, line, kind, message, source, column in diagnostics(log):
        if kind != 'warning' or message != 'no comment':
            continue
        if column >= 0 and shares_line(source, column):
            why = 'shares its line with earlier code'
        elif source.lstrip().startswith('package '):
            why = 'package declaration'
        elif follows_markdown_line(tree, file, line):
            why = 'below a "///" line comment'
        else:
            why = 'begins its line'
        kinds.setdefault(why, []).append(f'{file}:{line}: {source.strip()}')
    total = sum(len(entries) for entries in kinds.values())
    print(f'{total} "no comment" in {os.path.basename(tree)}, by where the declaration is:')
    for why, entries in sorted(kinds.items()):
        print(f'  {len(entries):6}  {why}')
        if why != 'shares its line with earlier code':
            for entry in entries:
                print('            ' + entry)
    return len(kinds.get('shares its line with earlier code', [])), total


def main(args):
    if args[:1] == ['--shared'] and len(args) == 3:
        sharing, total = shared(args[1], args[2])
        return 0 if sharing == total else 1
    tally([arg.split('=', 1) for arg in args])
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
