#!/usr/bin/env python3
"""Takes tag lines out of the doc comments of a Java tree, and checks how a completion run put
them back.

    bench/drop-tags.py drop ROOT SEED LIST
    bench/drop-tags.py check DAMAGED AFTER LIST

drop: among the single-line @param, @return, @throws and @exception tags of the doc comments of
the *.java files under ROOT, removes a fifth (chosen by a random.Random(SEED), over the files in
sorted order) in place, and writes to LIST one line per removed line: its file (relative to
ROOT), its line number in the untouched file and its exact bytes (hex). A tag is single-line when
its line lies inside a doc comment and the next line is another block-tag line of the comment or
the comment's closing line, that holds "*/" alone; so no continuation line of a tag is left
behind without its tag. A tag on the comment's first or closing line is never taken.

check: DAMAGED is the tree drop left, AFTER the same tree after the completion run. With diff,
file by file, it checks that AFTER only adds lines to DAMAGED: the one change allowed is a
one-line doc comment written out on lines of its own ("/**", " * Text.", " *", tag lines,
" */").
Then, for each removed tag, it looks for a line added to the same doc comment with the same tag
and argument (@exception counts as @throws; a thrown type is compared by its simple name), and
says whether it sits where the removed line sat: after the same line of DAMAGED, and in the same
order as the other removed tags put back there. Prints the figures and the first misplaced tags;
exits with 1 if a line other than these is changed or removed, or if fewer than 95 in 100 of the
tags put back sit where they were.
"""
import collections
import importlib.util
import os
import random
import re
import subprocess
import sys

_spec = importlib.util.spec_from_file_location(
    'doubled', os.path.join(os.path.dirname(os.path.abspath(__file__)), 'doubled-doc-comments.py'))
_doubled = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_doubled)

TAG = re.compile(rb'[ \t]*\*[ \t]*@(param|return|throws|exception)(?![^ \t\r\n])[ \t]*([^ \t\r\n]*)')
BLOCK_TAG = re.compile(rb'[ \t]*\*[ \t]*(@[A-Za-z]+)')
CLOSING = re.compile(rb'[ \t]*\*/[ \t]*\r?\n?\Z')
ONE_LINE = re.compile(rb'([ \t]*)/\*\*[ \t]*(.*?)[ \t]*\*/[ \t]*(\r?\n?)\Z')
HUNK = re.compile(rb'(\d+)(?:,(\d+))?([acd])(\d+)(?:,(\d+))?\n')
SHARE_TARGET = 0.95


def lines_of(data):
    """The lines of data, each with its line end."""
    return re.findall(rb'[^\n]*\n|[^\n]+\Z', data)


def doc_comments(lines):
    """(first, last) line indexes (0-based) of each doc comment, in order."""
    starts, offset = [], 0
    for line in lines:
        starts.append(offset)
        offset += len(line)
    data = b''.join(lines)
    line_at = lambda pos: next_index(starts, pos)
    for token in _doubled.TOKENS.finditer(data):
        if _doubled.is_doc(token.group()):
            yield line_at(token.start()), line_at(token.end() - 1)


def next_index(starts, pos):
    """The index of the line that holds byte pos (starts are the lines' first bytes)."""
    lo, hi = 0, len(starts)
    while hi - lo > 1:
        mid = (lo + hi) // 2
        lo, hi = (mid, hi) if starts[mid] <= pos else (lo, mid)
    return lo


def key(line):
    """(tag, argument) of a tag line as compared: @exception as @throws, a type by simple name."""
    m = TAG.match(line)
    if not m:
        return None
    tag, arg = m.group(1), m.group(2)
    if tag in (b'throws', b'exception'):
        return b'throws', arg.rsplit(b'.', 1)[-1]
    return tag, arg if tag == b'param' else b''


def java_files(root):
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            if name.endswith('.java'):
                yield os.path.relpath(os.path.join(folder, name), root)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def drop(root, seed, list_path):
    candidates, tag_lines = [], 0
    for rel in java_files(root):
        lines = lines_of(read(os.path.join(root, rel)))
        for first, last in doc_comments(lines):
            for i in range(first + 1, last):
                if not TAG.match(lines[i]):
                    continue
                tag_lines += 1
                following = lines[i + 1]
                if BLOCK_TAG.match(following) if i + 1 < last else CLOSING.match(following):
                    candidates.append((rel, i))
    chosen = sorted(random.Random(seed).sample(candidates, len(candidates) // 5))
    by_file = collections.defaultdict(list)
    for rel, i in chosen:
        by_file[rel].append(i)
    with open(list_path, 'wb') as out:
        for rel, indexes in by_file.items():
            path = os.path.join(root, rel)
            lines = lines_of(read(path))
            for i in indexes:
                out.write(b'%s\t%d\t%s\n' % (os.fsencode(rel), i + 1, lines[i].hex().encode()))
            gone = set(indexes)
            with open(path, 'wb') as f:
                f.write(b''.join(line for i, line in enumerate(lines) if i not in gone))
    print(f'seed {seed}: {len(candidates)} of {tag_lines} @param/@return/@throws/@exception lines '
          f'single-line, {len(chosen)} removed from {len(by_file)} files')


def read_list(list_path):
    """file -> [(line number in the untouched file, bytes)], in line order."""
    removed = collections.defaultdict(list)
    for row in read(list_path).splitlines():
        rel, number, hexed = row.split(b'\t')
        removed[os.fsdecode(rel)].append((int(number), bytes.fromhex(hexed.decode())))
    return removed


def hunks(old_path, new_path):
    """diff's hunks of two files: (kind, old first, old last, new first, new last), 1-based."""
    result = subprocess.run(['diff', old_path, new_path], stdout=subprocess.PIPE)
    if result.returncode > 1:
        sys.exit(f'diff failed on {old_path}')
    for line in result.stdout.splitlines(keepends=True):
        m = HUNK.fullmatch(line)
        if m:
            a, b, kind, c, d = m.groups()
            yield kind.decode(), int(a), int(b or a), int(c), int(d or c)


def written_out(old, new):
    """Whether the lines new are the one-line doc comment old written out with tag lines: its
    text (without stars right before the */) on a line of its own, tag lines before or after
    it, and a blank comment line between the text and the tags under it."""
    m = ONE_LINE.match(old)
    if not m or len(new) < 3:
        return False
    indent, text, end = m.groups()
    text = text.rstrip(b'*').rstrip(b' \t')
    body = new[1:-1]
    return (new[0] == indent + b'/**' + end and new[-1] == indent + b' */' + end
            and body.count(indent + b' * ' + text + end) == 1
            and all(TAG.match(line) or line == indent + b' * ' + text + end
                    or line == indent + b' *' + end for line in body))


def tag_above(lines, number):
    """The block tag nearest above line number (1-based) in its doc comment, or 'no tag'."""
    for line in reversed(lines[:number - 1]):
        m = BLOCK_TAG.match(line)
        if m:
            return m.group(1).decode()
        if b'/**' in line:
            break
    return 'no tag'


def show(line):
    return line.rstrip(b'\r\n').decode('utf-8', 'backslashreplace').strip()


def check(damaged_root, after_root, list_path):
    removed = read_list(list_path)
    faults, expanded, added_total = [], 0, 0
    placed, misplaced, lost, extra = 0, [], collections.Counter(), collections.Counter()
    for rel in sorted(set(java_files(damaged_root)) | set(java_files(after_root))):
        old_path, new_path = os.path.join(damaged_root, rel), os.path.join(after_root, rel)
        if not (os.path.exists(old_path) and os.path.exists(new_path)):
            faults.append(f'{rel}: in one tree only')
            continue
        old, new = lines_of(read(old_path)), lines_of(read(new_path))
        # Each added line as (gap, line number in AFTER): gap g is after line g of DAMAGED.
        added = []
        for kind, a, b, c, d in (hunks(old_path, new_path) if old != new else ()):
            if kind == 'a':
                added += [(a, n) for n in range(c, d + 1)]
            elif kind == 'c' and a == b and written_out(old[a - 1], new[c - 1:d]):
                expanded += 1
            else:
                faults.append(f'{rel}:{a}: {"removed" if kind == "d" else "changed"} '
                              f'{show(old[a - 1])!r}')
        added_total += len(added)
        comments = list(doc_comments(old))
        matched = set()
        # Per doc comment of DAMAGED: the removed tags whose gap falls in it, the lines added in it.
        for first, last in comments:
            gaps = range(first + 1, last + 1)
            gone = [(number - 1 - k, number, line) for k, (number, line) in
                    enumerate(removed.get(rel, ())) if number - 1 - k in gaps]
            if not gone:
                continue
            fresh = [(g, n) for g, n in added if g in gaps]
            pairs = []
            for g, number, line in gone:
                hit = next((an for an in fresh if an not in matched and key(new[an[1] - 1]) == key(line)), None)
                if hit is None:
                    lost[key(line)[0].decode()] += 1
                else:
                    matched.add(hit)
                    pairs.append((g, number, line, hit))
            # In place: put back into the same gap, and in the same order there as the other
            # removed tags of that gap that came back into it.
            home = collections.defaultdict(list)
            for pair in pairs:
                if pair[3][0] == pair[0]:
                    home[pair[0]].append(pair)
            for pair in pairs:
                g, number, line, (hit_gap, hit_line) = pair
                here = home[g]
                if hit_gap == g and sorted(p[3][1] for p in here)[here.index(pair)] == hit_line:
                    placed += 1
                else:
                    misplaced.append((rel, number, line, hit_line, new))
        for g, n in added:
            if (g, n) not in matched:
                tag = key(new[n - 1])
                extra[tag[0].decode() if tag else 'other'] += 1
    back = placed + len(misplaced)
    total = back + sum(lost.values())
    share = placed / back if back else 1.0
    print(f'diff damaged after: {added_total} lines added, {expanded} one-line comments written '
          f'out, {len(faults)} other changed or removed lines')
    for fault in faults[:10]:
        print(f'  {fault}')
    print(f'removed tags: {total}; put back: {back}; not put back: {sum(lost.values())} '
          f'({", ".join(f"@{k} {v}" for k, v in sorted(lost.items())) or "none"})')
    print(f'put back where they were: {placed} of {back} ({100 * share:.2f} in 100; target at '
          f'least {100 * SHARE_TARGET:.0f})')
    above = collections.Counter(tag_above(new, hit_line) for _, _, _, hit_line, new in misplaced)
    print(f'misplaced, by the block tag above the line put back: '
          f'{", ".join(f"{k} {v}" for k, v in above.most_common()) or "none"}')
    for rel, number, line, hit_line, new in misplaced[:8]:
        print(f'  {rel}:{number} {show(line)!r} is now line {hit_line}, between '
              f'{show(new[hit_line - 2])!r} and {show(new[hit_line]) if hit_line < len(new) else ""!r}')
    print(f'added lines that put back no removed tag: '
          f'{", ".join(f"{k} {v}" for k, v in sorted(extra.items())) or "none"}')
    return 0 if not faults and share >= SHARE_TARGET else 1


if __name__ == '__main__':
    if len(sys.argv) == 5 and sys.argv[1] == 'drop':
        drop(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    elif len(sys.argv) == 5 and sys.argv[1] == 'check':
        sys.exit(check(*sys.argv[2:]))
    else:
        sys.exit(__doc__)
