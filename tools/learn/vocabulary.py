#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Lists the commonest words of the naming corpus for a reader to review, and writes what the
reader corrected into the glossary.

usage: vocabulary.py list en|pairs|zh FIRST LAST OUT.tsv -- COMMAND [ARG ...]
       vocabulary.py merge GLOSSARY.tsv en|zh FIXES.tsv [FIXES.tsv ...]

list   writes the words ranked FIRST to LAST (from 1) by how often the corpus has them: identifier
       words (data/corpus/ident_unigrams.tsv.xz) for en, pairs of adjacent identifier words
       (data/corpus/ident_bigrams.tsv.xz) for pairs, the comments' words as the learned table
       saw them (data/learned/zh_en.tsv.gz) for zh. Each line holds the word, its
       translation now (COMMAND reads the words one a line on standard input and prints one
       translation a line, as `quillmere translate --lines --engine offline` does) and up to
       three pairs of the corpus that have it, for the reader to see the sense code uses.
merge  reads lines of `word<TAB>correction` (en: identifier words and their Chinese, or the words
       themselves where Chinese programmers write them in English; zh: a Chinese word and its
       identifier words, "-" for none) and writes each as a glossary line for that direction
       only, in the section of reviewed words at the glossary's end. An older line that says
       otherwise for the same word and direction goes; one that served both directions keeps the
       other.
"""
import collections
import gzip
import lzma
import re
import subprocess
import sys

CORPUS = "data/corpus"
SECTION = [
    "# === Reviewed: the commonest words of the mined identifiers and comments ===",
    "# Read one by one in the sense code uses them. A Chinese side written in English keeps the",
    "# identifier word as it is written (docker, gps).",
]
IDENTIFIER_WORDS = re.compile(r"[a-z0-9]+( [a-z0-9]+)*")
MAX_EXAMPLES = 3
MAX_EXAMPLE_COMMENT = 40


def ranked_english():
    with lzma.open(f"{CORPUS}/ident_unigrams.tsv.xz", "rt", encoding="utf-8") as lines:
        for line in lines:
            word, _, count = line.rstrip("\n").partition("\t")
            if re.fullmatch(r"[a-z][a-z]+", word) and count.isdigit():
                yield word


def ranked_pairs():
    with lzma.open(f"{CORPUS}/ident_bigrams.tsv.xz", "rt", encoding="utf-8") as lines:
        for line in lines:
            fields = line.rstrip("\n").split("\t")
            if (len(fields) == 3 and fields[2].isdigit()
                    and all(re.fullmatch(r"[a-z][a-z]+", w) for w in fields[:2])):
                yield f"{fields[0]} {fields[1]}"


def ranked_chinese():
    seen = {}
    with gzip.open("data/learned/zh_en.tsv.gz", "rt", encoding="utf-8") as lines:
        for line in lines:
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 4 and re.fullmatch(r"[\u4e00-\u9fa5]+", fields[0]):
                seen[fields[0]] = int(fields[3])
    return sorted(seen, key=lambda word: (-seen[word], word))


def examples(words, language):
    """Up to MAX_EXAMPLES short pairs of the corpus that have each word."""
    wanted = set(words)
    found = collections.defaultdict(list)
    longest = max((len(w) for w in words), default=1)
    with lzma.open(f"{CORPUS}/pairs.tsv.xz", "rt", encoding="utf-8") as lines:
        next(lines)
        for line in lines:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 3 or len(fields[0]) > MAX_EXAMPLE_COMMENT:
                continue
            comment, identifier, split = fields[0], fields[1], fields[2]
            if language == "en":
                keys = set(split.split()) & wanted
            elif language == "pairs":
                words = split.split()
                keys = {f"{a} {b}" for a, b in zip(words, words[1:])} & wanted
            else:
                keys = {comment[i:i + n] for n in range(1, longest + 1)
                        for i in range(len(comment) - n + 1)} & wanted
            for key in keys:
                if len(found[key]) < MAX_EXAMPLES:
                    found[key].append(f"{identifier} // {comment}")
    return found


def list_words(language, first, last, out, command):
    ranked = {"en": ranked_english, "pairs": ranked_pairs, "zh": ranked_chinese}[language]()
    words = [w for n, w in enumerate(ranked, start=1) if first <= n <= last]
    run = subprocess.run(command, input="\n".join(words) + "\n", capture_output=True, text=True,
                         check=True)
    translations = run.stdout.split("\n")
    found = examples(words, language)
    with open(out, "w", encoding="utf-8") as table:
        table.write("word\tcurrent_translation\texamples_from_real_code\n")
        for word, translation in zip(words, translations):
            table.write(f"{word}\t{translation}\t{' || '.join(found[word])}\n")


def read_fixes(paths, language):
    fixes = {}
    for path in paths:
        with open(path, encoding="utf-8") as lines:
            for line in lines:
                fields = [f.strip() for f in line.rstrip("\n").split("\t")]
                if len(fields) < 2 or not fields[0] or not fields[1] or fields[0] == "word":
                    continue
                word, correction = fields[0], fields[1]
                if language == "en":
                    if not IDENTIFIER_WORDS.fullmatch(word):
                        sys.exit(f"{path}: not an identifier word: {word}")
                    if re.fullmatch(r"[A-Za-z0-9]+", correction):
                        correction = correction.lower()
                elif correction != "-" and not IDENTIFIER_WORDS.fullmatch(correction.lower()):
                    sys.exit(f"{path}: not identifier words: {correction}")
                fixes[word] = correction.lower() if language == "zh" else correction
    return fixes


def merge(glossary, language, paths):
    fixes = read_fixes(paths, language)
    with open(glossary, encoding="utf-8") as text:
        lines = text.read().rstrip("\n").split("\n")
    kept = []
    for line in lines:
        fields = line.split("\t")
        if line.startswith("#") or len(fields) < 2:
            kept.append(line)
            continue
        chinese, english = fields[0], fields[1]
        use = fields[2] if len(fields) > 2 else ""
        word = english if language == "en" else chinese
        if word not in fixes or use not in ("", language):
            kept.append(line)
        elif use == "":
            kept.append(f"{chinese}\t{english}\t{'zh' if language == 'en' else 'en'}")
    if SECTION[0] not in kept:
        kept += [""] + SECTION
    for word, correction in sorted(fixes.items()):
        kept.append(f"{correction}\t{word}\ten" if language == "en" else f"{word}\t{correction}\tzh")
    with open(glossary, "w", encoding="utf-8") as text:
        text.write("\n".join(kept) + "\n")


def main():
    args = sys.argv[1:]
    if len(args) >= 7 and args[0] == "list" and args[1] in ("en", "pairs", "zh") and args[5] == "--":
        list_words(args[1], int(args[2]), int(args[3]), args[4], args[6:])
    elif len(args) >= 4 and args[0] == "merge" and args[2] in ("en", "zh"):
        merge(args[1], args[2], args[3:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
