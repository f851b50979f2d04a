#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Learns the words of code from mined pairs of a Chinese comment and the identifier beside it.

usage: learn.py --pairs PAIRS.tsv[.xz] [--exclude DEV.tsv]
                [--unigrams WORDS.tsv[.xz] --bigrams PAIRS.tsv[.xz]] --output DIRECTORY

PAIRS holds one pair a line: comment, identifier, the identifier's words (space-separated),
repository, then any other columns (a first line starting with "comment" or "#" is a header).
Pairs from the repositories of DEV (its column "repo") are left out, so that a development set
kept apart by repository stays apart. The comments are cut into words with jieba, the identifiers'
words are lower-cased, and IBM Model 1 is trained in both directions; each pair's most probable
alignment then says which identifier words each Chinese word stood for, and which Chinese each
identifier word was described with; a rendering found in one repository only is left out.
Written to DIRECTORY, gzip-compressed:

  zh_en.tsv  Chinese word or two-word phrase, identifier words it was written as ("" when it
             was left out of the identifier), count, how often the Chinese was seen
  en_zh.tsv  identifier word or two-word phrase, the Chinese comments used for it, count, how
             often the words were seen
  words.tsv  the identifier language model: a word or a pair of words (the first word of an
             identifier follows "^", "$" follows the last; "^" alone counts the identifiers),
             and how many identifiers have it

WORDS and PAIRS, when given, count the words and the pairs of words of all identifiers mined
("word<TAB>count", "#identifiers<TAB>count"; "first<TAB>second<TAB>count", with "^" before the
first word and "$" after the last); otherwise the pairs' identifiers are counted.
Runs when making the data, never when building.
"""
import argparse
import collections
import gzip
import lzma
import math
import os
import re
import sys

import jieba

TEXT = re.compile(r"[\u3400-\u9fff\uf900-\ufaff]+|[A-Za-z0-9]+")
HAN = re.compile(r"[\u3400-\u9fff\uf900-\ufaff]")
WORD = re.compile(r"[a-z]+|[0-9]+")
# Model 1's empty word: what an identifier word aligns to when no Chinese word stood for it.
NULL = "<null>"
ITERATIONS = 5
# A rendering is kept when this many pairs used it and it is this share of the pairs that wrote
# the word at all; that the word was left out is always kept, with its count.
MIN_COUNT = 2
MIN_SHARE = 0.08
MAX_RENDERINGS = 4
# Words of the language model seen fewer times are left out; so are rarer pairs.
MIN_WORD_COUNT = 8
MIN_PAIR_COUNT = 15
MAX_COMMENT_WORDS = 12
MAX_IDENTIFIER_WORDS = 8


def open_text(path):
    if path.endswith(".xz"):
        return lzma.open(path, "rt", encoding="utf-8", errors="replace")
    return open(path, encoding="utf-8", errors="replace")


def read_pairs(path, excluded):
    with open_text(path) as lines:
        for line in lines:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 3 or line.startswith("#") or fields[0] == "comment":
                continue
            repository = fields[3] if len(fields) > 3 else ""
            if repository in excluded:
                continue
            yield fields[0], fields[2], repository


def excluded_repositories(path):
    if not path:
        return set()
    with open_text(path) as lines:
        column = lines.readline().rstrip("\n").split("\t").index("repo")
        return {line.rstrip("\n").split("\t")[column] for line in lines if "\t" in line}


def chinese_words(comment):
    """The comment's Chinese words in order, with its ASCII words lower-cased among them, so that
    an identifier word the comment spells out ("根据ID") aligns with that and not with a Chinese
    word beside it."""
    words = []
    for run in TEXT.findall(comment):
        if HAN.match(run):
            words.extend(w for w in jieba.lcut(run, HMM=False) if w.strip())
        else:
            words.append(run.lower())
    return words


def identifier_words(split):
    return WORD.findall(split.lower())


def train(pairs, reverse):
    """IBM Model 1: t[(target, source)] = P(target | source), with NULL among the sources."""
    t = collections.defaultdict(lambda: 1.0)
    for _ in range(ITERATIONS):
        counts = collections.defaultdict(float)
        totals = collections.defaultdict(float)
        for zh, en, _ in pairs:
            sources, targets = (en, zh) if reverse else (zh, en)
            sources = sources + [NULL]
            for target in targets:
                norm = sum(t[(target, s)] for s in sources)
                for s in sources:
                    share = t[(target, s)] / norm
                    counts[(target, s)] += share
                    totals[s] += share
        t = collections.defaultdict(float, {k: v / totals[k[1]] for k, v in counts.items()})
    return t


def align(t, sources, targets):
    """For each target word, the index of the source word it came from (None for NULL)."""
    links = []
    for target in targets:
        best, where = t.get((target, NULL), 0.0), None
        for i, s in enumerate(sources):
            p = t.get((target, s), 0.0)
            if p > best:
                best, where = p, i
        links.append(where)
    return links


def renderings(sources, targets, links, reverse):
    """Each source word (and each two adjacent ones) with the target words aligned to it, in the
    target's order; a two-word phrase only where its words' targets lie together."""
    joiner = "" if reverse else " "
    by_source = [[] for _ in sources]
    for j, i in enumerate(links):
        if i is not None:
            by_source[i].append(j)
    found = []
    for i, source in enumerate(sources):
        found.append((source, joiner.join(targets[j] for j in by_source[i])))
    for i in range(len(sources) - 1):
        both = sorted(by_source[i] + by_source[i + 1])
        if not both or both[-1] - both[0] + 1 != len(both):
            continue
        found.append((phrase(sources, i, reverse), joiner.join(targets[j] for j in both)))
    return found


def phrase(sources, i, reverse):
    """Source words i and i + 1 as one key: English words with a space, Chinese ones without."""
    return sources[i] + (" " if reverse else "") + sources[i + 1]


# Where a rendering was found: its one repository so far, or MANY. A rendering must come from two
# repositories or more: what one project calls a thing (its own abbreviations, its product's
# names) is not what code calls it.
MANY = object()


def collect(pairs, t, reverse):
    seen = collections.Counter()
    used = collections.defaultdict(collections.Counter)
    where = {}
    for zh, en, repository in pairs:
        sources, targets = (en, zh) if reverse else (zh, en)
        links = align(t, sources, targets)
        for source, target in renderings(sources, targets, links, reverse):
            used[source][target] += 1
            key = (source, target)
            if where.get(key, repository) != repository:
                where[key] = MANY
            elif key not in where:
                where[key] = repository
        for i, source in enumerate(sources):
            seen[source] += 1
            if i + 1 < len(sources):
                seen[phrase(sources, i, reverse)] += 1
    for (source, target), found in where.items():
        if found is not MANY and target:
            del used[source][target]
    return seen, used


def create(path):
    """A gzip-compressed text file whose bytes depend on its text alone."""
    raw = open(path, "wb")
    return raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0)


def write_lines(path, lines):
    raw, packed = create(path)
    with raw, packed:
        for line in lines:
            packed.write(line.encode("utf-8"))


def write_table(path, seen, used):
    rows = []
    for source, targets in used.items():
        total = seen[source]
        written = total - targets[""]
        kept = [(target, n) for target, n in targets.most_common(MAX_RENDERINGS + 1)
                if target and n >= MIN_COUNT and n >= MIN_SHARE * written][:MAX_RENDERINGS]
        if targets[""] >= MIN_COUNT:
            kept.append(("", targets[""]))
        rows.extend((source, target, n, total) for target, n in kept)
    rows.sort(key=lambda r: (r[0], -r[2], r[1]))
    write_lines(path, (f"{source}\t{target}\t{n}\t{total}\n" for source, target, n, total in rows))
    return len(rows)


def count_words(pairs, unigrams, bigrams):
    words = collections.Counter()
    if unigrams and bigrams:
        for path in (unigrams, bigrams):
            with open_text(path) as lines:
                for line in lines:
                    fields = line.rstrip("\n").split("\t")
                    if not fields[-1].isdigit():
                        continue
                    key = "^" if fields[0] == "#identifiers" else " ".join(fields[:-1]).lower()
                    words[key] += int(fields[-1])
        return words
    for _, en, _ in pairs:
        words["^"] += 1
        previous = "^"
        for word in en + ["$"]:
            if word != "$":
                words[word] += 1
            words[previous + " " + word] += 1
            previous = word
    return words


def write_words(path, words):
    kept = [key for key in sorted(words)
            if words[key] >= (MIN_PAIR_COUNT if " " in key else MIN_WORD_COUNT)]
    write_lines(path, (f"{key}\t{words[key]}\n" for key in kept))
    return len(kept)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--pairs", required=True)
    parser.add_argument("--exclude")
    parser.add_argument("--unigrams")
    parser.add_argument("--bigrams")
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    jieba.setLogLevel(60)

    excluded = excluded_repositories(args.exclude)
    pairs = []
    for comment, split, repository in read_pairs(args.pairs, excluded):
        zh, en = chinese_words(comment), identifier_words(split)
        if zh and en and len(zh) <= MAX_COMMENT_WORDS and len(en) <= MAX_IDENTIFIER_WORDS:
            pairs.append((zh, en, repository))
    print(f"{len(pairs)} pairs, {len(excluded)} repositories left out", file=sys.stderr)

    os.makedirs(args.output, exist_ok=True)
    forward = train(pairs, reverse=False)
    seen, used = collect(pairs, forward, reverse=False)
    n = write_table(os.path.join(args.output, "zh_en.tsv.gz"), seen, used)
    print(f"zh_en.tsv.gz: {n} rows", file=sys.stderr)
    del forward
    backward = train(pairs, reverse=True)
    seen, used = collect(pairs, backward, reverse=True)
    n = write_table(os.path.join(args.output, "en_zh.tsv.gz"), seen, used)
    print(f"en_zh.tsv.gz: {n} rows", file=sys.stderr)
    n = write_words(os.path.join(args.output, "words.tsv.gz"), count_words(pairs, args.unigrams, args.bigrams))
    print(f"words.tsv.gz: {n} rows", file=sys.stderr)


if __name__ == "__main__":
    main()
