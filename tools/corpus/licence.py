"""Recognises the licence of a repository from its licence file or package metadata."""

import json
import re

# Licences under which short excerpts may be reused with attribution.
ALLOWED = {
    'MIT', 'MIT-0', 'Apache-2.0', 'BSD-2-Clause', 'BSD-3-Clause', 'BSD-4-Clause', 'ISC',
    'GPL-2.0', 'GPL-3.0', 'LGPL-2.1', 'LGPL-3.0', 'AGPL-3.0', 'MPL-2.0', 'EPL-1.0', 'EPL-2.0',
    'Unlicense', 'CC0-1.0', 'WTFPL', 'Zlib', 'BSL-1.0', 'MulanPSL-1.0', 'MulanPSL-2.0',
    'CC-BY-4.0', 'CC-BY-SA-4.0', 'Artistic-2.0', '0BSD', 'PSF-2.0', 'CDDL-1.0', 'EUPL-1.2',
}

_NAMES = re.compile(r'^(?:licen[cs]e|copying|copyright|unlicense)(?:[-_.].*)?$', re.I)

_TEXT_RULES = [
    ('MulanPSL-2.0', [r'Mulan Permissive Software License.{0,10}Version 2|木兰宽松许可证.{0,6}第2版|MulanPSL-?2']),
    ('MulanPSL-1.0', [r'Mulan Permissive Software License|木兰宽松许可证']),
    ('AGPL-3.0', [r'GNU AFFERO GENERAL PUBLIC LICENSE']),
    ('LGPL-3.0', [r'GNU LESSER GENERAL PUBLIC LICENSE', r'Version 3']),
    ('LGPL-2.1', [r'GNU LESSER GENERAL PUBLIC LICENSE|GNU LIBRARY GENERAL PUBLIC LICENSE']),
    ('GPL-3.0', [r'GNU GENERAL PUBLIC LICENSE', r'Version 3']),
    ('GPL-2.0', [r'GNU GENERAL PUBLIC LICENSE', r'Version 2']),
    ('Apache-2.0', [r'Apache License', r'Version 2\.0']),
    ('MPL-2.0', [r'Mozilla Public License', r'2\.0']),
    ('EPL-2.0', [r'Eclipse Public License', r'2\.0']),
    ('EPL-1.0', [r'Eclipse Public License']),
    ('BSL-1.0', [r'Boost Software License']),
    ('Unlicense', [r'This is free and unencumbered software released into the public domain']),
    ('CC0-1.0', [r'CC0 1\.0|Creative Commons Zero|CC0 Public Domain Dedication']),
    ('WTFPL', [r'DO WHAT THE FUCK YOU WANT TO PUBLIC LICENSE']),
    ('Anti-996', [r'Anti 996|996\.ICU|Anti-996']),
    ('MIT', [r'Permission is hereby granted, free of charge']),
    ('BSD-3-Clause', [r'Redistribution and use in source and binary forms',
                      r'(?:Neither the name|names of (?:its|the) contributors)']),
    ('BSD-2-Clause', [r'Redistribution and use in source and binary forms']),
    ('ISC', [r'Permission to use, copy, modify, and/or distribute this software for any purpose']),
    ('Zlib', [r'This software is provided .as-is., without any express or implied']),
    ('CC-BY-SA-4.0', [r'Attribution-ShareAlike 4\.0']),
    ('CC-BY-NC', [r'NonCommercial']),
    ('CC-BY-4.0', [r'Creative Commons Attribution 4\.0']),
]

_SPDX_ALIASES = {
    'mit': 'MIT', 'apache-2.0': 'Apache-2.0', 'apache 2.0': 'Apache-2.0', 'apache2': 'Apache-2.0',
    'apache-2': 'Apache-2.0', 'apache license 2.0': 'Apache-2.0', 'bsd-3-clause': 'BSD-3-Clause',
    'bsd-2-clause': 'BSD-2-Clause', 'bsd': 'BSD-3-Clause', 'isc': 'ISC', 'gpl-3.0': 'GPL-3.0',
    'gpl-3.0-only': 'GPL-3.0', 'gpl-3.0-or-later': 'GPL-3.0', 'gpl-2.0': 'GPL-2.0',
    'gpl-2.0-only': 'GPL-2.0', 'gpl-2.0-or-later': 'GPL-2.0', 'lgpl-3.0': 'LGPL-3.0',
    'lgpl-2.1': 'LGPL-2.1', 'agpl-3.0': 'AGPL-3.0', 'mpl-2.0': 'MPL-2.0', 'unlicense': 'Unlicense',
    'cc0-1.0': 'CC0-1.0', 'wtfpl': 'WTFPL', 'zlib': 'Zlib', 'mulanpsl-2.0': 'MulanPSL-2.0',
    'mulanpsl2': 'MulanPSL-2.0', '0bsd': '0BSD', 'bsl-1.0': 'BSL-1.0', 'epl-2.0': 'EPL-2.0',
    'gpl-3': 'GPL-3.0', 'gplv3': 'GPL-3.0', 'gpl-2': 'GPL-2.0', 'gplv2': 'GPL-2.0',
    'mit license': 'MIT', 'the mit license': 'MIT', 'apache license, version 2.0': 'Apache-2.0',
    'the apache software license, version 2.0': 'Apache-2.0', 'the apache license, version 2.0': 'Apache-2.0',
}


def classify_text(text):
    head = text[:6000]
    for spdx, rules in _TEXT_RULES:
        if all(re.search(r, head, re.I | re.S) for r in rules):
            return spdx
    return None


def from_metadata(name, text):
    low = name.lower()
    try:
        if low in ('package.json', 'composer.json'):
            lic = json.loads(text).get('license')
            if isinstance(lic, dict):
                lic = lic.get('type')
            if isinstance(lic, list) and lic:
                lic = lic[0]
            return _SPDX_ALIASES.get(str(lic).strip().lower()) if lic else None
    except (ValueError, AttributeError):
        return None
    if low in ('cargo.toml', 'pyproject.toml', 'setup.cfg', 'setup.py', 'pom.xml'):
        m = re.search(r'''licen[sc]e\s*[=:]\s*\{?\s*(?:text\s*=\s*)?["']?([\w .,\-]+?)["'}\n]''', text, re.I)
        if not m:
            m = re.search(r'<license>\s*<name>([^<]+)</name>', text)
        if m:
            return _SPDX_ALIASES.get(m.group(1).strip().lower())
    return None


def candidates(root_names):
    """Root paths worth reading for a licence, licence files first."""
    lic = [n for n in root_names if _NAMES.match(n)]
    meta = [n for n in root_names if n.lower() in ('package.json', 'composer.json', 'cargo.toml',
                                                   'pyproject.toml', 'setup.cfg', 'setup.py',
                                                   'pom.xml')]
    return lic, meta


_README_SECTION = re.compile(r'(?im)^\s*#+\s*(?:licen[cs]e|开源协议|开源许可|许可证?|协议)\b[^\n]*$')
_README_SENTENCE = re.compile(r'(?i)(?:licensed under|released under|under the terms of|遵循|采用|使用)[^\n]{0,80}')
_README_NAMES = [
    ('LGPL-2.1', r'LGPL[\s-]*v?2\.1'), ('LGPL-3.0', r'LGPL[\s-]*v?3'), ('AGPL-3.0', r'AGPL'),
    ('GPL-3.0', r'GPL[\s-]*v?3'), ('GPL-2.0', r'GPL[\s-]*v?2'),
    ('Apache-2.0', r'Apache(?:[\s-]*License)?,?[\s-]*(?:Version|v)?[\s-]*2(?:\.0)?'),
    ('MulanPSL-2.0', r'Mulan\s*PSL\s*v?2|木兰宽松许可证'), ('MIT', r'\bMIT\b'),
    ('BSD-3-Clause', r'BSD[\s-]*3'), ('BSD-2-Clause', r'BSD[\s-]*2'),
]


def from_readme(text):
    """The licence a README states in its licence section or in a "licensed under"
    sentence, or None."""
    windows = []
    m = _README_SECTION.search(text)
    if m:
        windows.append(text[m.end():m.end() + 800])
    windows.extend(m.group(0) for m in _README_SENTENCE.finditer(text[:20000]))
    if any(re.search(r'No[\s-]License|no-permission|all rights reserved|未经(?:授权|许可)|禁止.{0,10}(?:商用|转载|使用)', w, re.I)
           for w in windows):
        return None
    for w in windows:
        spdx = classify_text(w)
        if spdx in ALLOWED:
            return spdx
        for name, rx in _README_NAMES:
            if re.search(rx, w):
                return name
    return None
