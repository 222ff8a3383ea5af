#!/usr/bin/env python3
"""Converts china-area-data's data.json (parent code -> {code: name}) into regions.tsv.

Usage: convert_regions.py path/to/data.json > regions.tsv
Columns: REGION_CODE, PARENT_CODE ('-1' for provinces), REGION_NAME, FULL_NAME, LEVEL.
"""
import json
import sys

# Grouping rows whose names add nothing to a full name ("北京市市辖区东城区" reads "北京市东城区").
GROUPING_NAMES = {"市辖区", "县", "省直辖县级行政区划", "自治区直辖县级行政区划"}


def main():
    tree = json.load(open(sys.argv[1], encoding="utf-8"))
    out = sys.stdout
    out.write("REGION_CODE\tPARENT_CODE\tREGION_NAME\tFULL_NAME\tLEVEL\n")

    seen = set()

    def walk(parent, prefix, level):
        for code, name in sorted(tree.get(parent, {}).items()):
            # The source repeats a few Taiwan district codes under two cities; a code must
            # name one region, so the first one wins.
            if code in seen:
                continue
            seen.add(code)
            full = prefix + ("" if name in GROUPING_NAMES else name)
            out.write(f"{code}\t{'-1' if level == 1 else parent}\t{name}\t{full}\t{level}\n")
            walk(code, full, level + 1)

    walk("86", "", 1)


if __name__ == "__main__":
    main()
