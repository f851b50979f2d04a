"""Repositories kept out of the corpus: those our outside checks take phrases from,
and their forks, copies, ports and split-off parts."""

# Owners whose other repositories are largely parts, ports or copies of a reserved one.
RELATED_OWNERS = {'vnpy', 'pure-admin', 'xiaoxian521', 'go-admin-team', 'flipped-aurora',
                  'top-think', 'karsonzhang', 'pujiaxin33', 'ellanjiang', 'feiyangqingyun',
                  'linlinjava', 'carguo'}


# Reserved names too common to tell a copy by: for these only the owner tells.
GENERIC_NAMES = {'framework', 'game', 'examples', 'mcu', 'x'}


def load(path):
    names = set()
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith('#'):
                names.add(line.lower())
    return names


def reason(repo, reserved):
    """Why the repository must not be mined, or None."""
    low = repo.lower()
    if low in reserved:
        return 'reserved for outside checks'
    owner, base = low.split('/', 1)
    if owner in RELATED_OWNERS:
        return 'related to a repository reserved for outside checks'
    for r in reserved:
        rbase = r.split('/', 1)[1]
        if rbase not in GENERIC_NAMES and len(rbase) > 4 and (base == rbase or base.startswith(rbase + '-') or base.endswith('-' + rbase)):
            return 'fork or copy of a repository reserved for outside checks'
    return None
