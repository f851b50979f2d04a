#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Runs the offline engine over the held-out development pairs.

usage: dev_set.py share DEV.tsv -- COMMAND [ARG ...]
       dev_set.py outputs DEV.tsv ZH_EN.tsv EN_ZH.tsv -- COMMAND [ARG ...]

DEV holds one pair a line under a header line that names its columns, among them "comment" and
"identifier" (and "id"); the identifier is split into its words as the user would type them. COMMAND is given each text as its last argument and
prints its translation.

share    translates each comment and prints the share of them whose translation holds every word
         of the identifier (lower-cased; a word's plural or other ending does not matter).
outputs  writes, for grading, each comment's translation (ZH_EN.tsv) and the translation of each
         identifier's words as a user would type them, "get user name" (EN_ZH.tsv), as lines of
         id, source, output and reference.
"""
import re
import subprocess
import sys

WORD = re.compile(r"[a-z0-9]+")


def identifier_words(identifier):
    """"getUserName", "HTTPServer", "user_name2" -> "get user name", "http server", "user name 2"."""
    spaced = re.sub(r"([a-z0-9])([A-Z])", r"\1 \2", identifier)
    spaced = re.sub(r"([A-Z]+)([A-Z][a-z])", r"\1 \2", spaced)
    spaced = re.sub(r"([A-Za-z])([0-9])|([0-9])([A-Za-z])", lambda m: " ".join(g for g in m.groups() if g), spaced)
    return " ".join(WORD.findall(spaced.lower()))


def read_dev(path):
    rows = []
    with open(path, encoding="utf-8") as lines:
        header = lines.readline().rstrip("\n").split("\t")
        column = {name: i for i, name in enumerate(header)}
        for n, line in enumerate(lines, start=1):
            fields = line.rstrip("\n").split("\t")
            if len(fields) != len(header):
                continue
            identifier = fields[column["identifier"]]
            pair_id = fields[column["id"]] if "id" in column else str(n)
            rows.append((pair_id, fields[column["comment"]], identifier, identifier_words(identifier)))
    return rows


def translate(command, text):
    try:
        run = subprocess.run(command + ["--", text], capture_output=True, text=True, timeout=10)
        return run.stdout.strip().replace("\t", " ").replace("\n", " ")
    except subprocess.TimeoutExpired:
        return "<no answer in 10 s>"


def stem(word):
    for tail in ("ies", "es", "s", "ing", "ed", "er", "or"):
        if word.endswith(tail) and len(word) - len(tail) >= 3:
            return word[: -len(tail)]
    return word


def holds(output, words):
    have = {stem(w) for w in WORD.findall(output.lower())}
    return all(stem(w) in have for w in words.split())


def share(rows, command):
    held = sum(1 for _, comment, _, words in rows if words and holds(translate(command, comment), words))
    print(f"development pairs whose translation holds the identifier's words: {held} of "
          f"{len(rows)}, {100.0 * held / max(len(rows), 1):.1f}%")


def outputs(rows, command, zh_en, en_zh):
    with open(zh_en, "w", encoding="utf-8") as out:
        out.write("id\tsource\toutput\treference\n")
        for n, comment, identifier, _ in rows:
            out.write(f"{n}\t{comment}\t{translate(command, comment)}\t{identifier}\n")
    with open(en_zh, "w", encoding="utf-8") as out:
        out.write("id\tsource\toutput\treference\n")
        for n, comment, _, words in rows:
            out.write(f"{n}\t{words}\t{translate(command, words)}\t{comment}\n")


def main():
    args = sys.argv[1:]
    if "--" not in args or len(args) < 4:
        sys.exit(__doc__)
    split = args.index("--")
    options, command = args[:split], args[split + 1:]
    rows = read_dev(options[1])
    if options[0] == "share" and len(options) == 2:
        share(rows, command)
    elif options[0] == "outputs" and len(options) == 4:
        outputs(rows, command, options[2], options[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
