#!/bin/sh
# Packs a style sheet into a skin file (".SHE", 00 03, the sheet), as lexomir_skin_pack does, for a
# cross build whose own programs cannot run on the build machine.
{ printf '.SHE\000\003'; cat "$1"; } > "$2"
