#!/usr/bin/python3
"""Checks over the built static libraries' symbols that the layers reference only downwards.

Arguments: RANK:NAME:PATH per library, lowest layer first. A library may reference what a library
of a lower rank defines, never what one of a higher rank defines; libraries of the same rank
named in --siblings (e.g. list and detail) reference nothing of each other.

Two further rules, each repeatable:
  --apart USER:OWNER,...          USER references nothing OWNER defines, whatever their ranks
                                  (the open view uses neither the SOAP worker nor its writers);
  --only USER,...:OWNER:PATTERN   of what OWNER defines, the USERs reference only the symbols whose
                                  demangled name matches PATTERN (the writers reach the data layer
                                  only for the module and category tables; the rest comes from
                                  the publication model).
"""

import re

import argparse
import shutil
import subprocess
import sys

# Only the service's own symbols count: the C++ runtime and the libraries below are everyone's.
OWN = "2zr"
DEFINED = set("TDRBVWu")


def symbols(path):
    nm = shutil.which("nm") or "nm"
    out = subprocess.run([nm, "--format=posix", "--no-sort", path], check=True,
                         capture_output=True, text=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2 or OWN not in parts[0]:
            continue
        name, kind = parts[0], parts[1]
        if kind == "U":
            undefined.add(name)
        elif kind in DEFINED:
            defined.add(name)
    return defined, undefined - defined


def demangle(names):
    tool = shutil.which("c++filt")
    if not tool:
        return sorted(names)
    out = subprocess.run([tool], input="\n".join(sorted(names)), check=True,
                         capture_output=True, text=True).stdout
    return out.splitlines()


def violations(libraries, siblings):
    found = []
    for rank_a, name_a, (_, undefined_a) in libraries:
        for rank_b, name_b, (defined_b, _) in libraries:
            if name_a == name_b:
                continue
            forbidden = rank_b > rank_a or (
                rank_b == rank_a and name_a in siblings and name_b in siblings)
            shared = undefined_a & defined_b if forbidden else set()
            if shared:
                found.append((name_a, name_b, shared))
    return found


def referenced(libraries, user, owner):
    """What `user` references of the symbols `owner` defines."""
    by_name = {name: syms for _, name, syms in libraries}
    return by_name[user][1] & by_name[owner][0]


def apart(libraries, rules):
    found = []
    for rule in rules:
        user, owners = rule.split(":", 1)
        for owner in filter(None, owners.split(",")):
            shared = referenced(libraries, user, owner)
            if shared:
                found.append((user, owner, shared))
    return found


def only(libraries, rules):
    found = []
    for rule in rules:
        users, owner, pattern = rule.split(":", 2)
        allowed = re.compile(pattern)
        for user in filter(None, users.split(",")):
            shared = sorted(referenced(libraries, user, owner))
            wrong = {raw for raw, name in zip(shared, demangle(shared)) if not allowed.search(name)}
            if wrong:
                found.append((user, owner, wrong))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--siblings", default="", help="comma-separated library names")
    parser.add_argument("--apart", action="append", default=[], help="USER:OWNER,...")
    parser.add_argument("--only", action="append", default=[], help="USER,...:OWNER:PATTERN")
    parser.add_argument("libraries", nargs="+", help="RANK:NAME:PATH")
    args = parser.parse_args()
    libraries = []
    for spec in args.libraries:
        rank, name, path = spec.split(":", 2)
        libraries.append((int(rank), name, symbols(path)))
    if not any(defined for _, _, (defined, _) in libraries):
        print("no symbols of the service found: wrong libraries?")
        return 1
    found = violations(libraries, set(filter(None, args.siblings.split(","))))
    found += apart(libraries, args.apart)
    found += only(libraries, args.only)
    for user, owner, shared in found:
        print(f"{user} references {len(shared)} symbol(s) defined in {owner}:")
        for line in demangle(shared)[:20]:
            print("   ", line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
