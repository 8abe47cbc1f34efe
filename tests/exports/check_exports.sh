#!/bin/sh
# check_exports.sh LIBRARY PATTERN - fails when the shared library exports a defined name
# (as nm -DC shows it, demangled) that the extended regular expression PATTERN does not
# match, or when it exports nothing at all.
lib=$1
allowed=$2
names=$(nm -DC --defined-only "$lib" | cut -d' ' -f3-) || exit 1
if [ -z "$names" ]; then
    echo "$lib exports nothing"
    exit 1
fi
stray=$(printf '%s\n' "$names" | grep -Ev "$allowed")
if [ -n "$stray" ]; then
    echo "$lib exports names outside its public interface:"
    printf '%s\n' "$stray"
    exit 1
fi
echo "$lib: $(printf '%s\n' "$names" | wc -l) exports, all public"
