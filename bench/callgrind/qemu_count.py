#!/usr/bin/env python3
"""Counts the guest instructions of one run of an ARM program under qemu.

    qemu_count.py [--symbols NM_OUTPUT] [--per-function FILE] -- QEMU_ARGS...

Runs qemu-aarch64 with `-d in_asm,exec,nochain` and its log sent to a named
pipe that this script reads as it is written (a log of every executed
instruction would be gigabytes). `in_asm` lists each translation block once,
when it is translated: its start and the address of each instruction.
`exec` with `nochain` writes one line each time a block runs. The count is
the sum, over the executed blocks, of their instruction counts, so qemu need
not translate one instruction at a time (-singlestep), which is several
times slower. qemu translates a block from its start the same way every
time, and a block only ends early at an exception, which a program that
makes no faulting access takes only at its system calls, the last
instruction of their block.

Prints the total. With --symbols (the output of `nm -n` of the program, which
must be linked at fixed addresses: -no-pie), also writes the count of each
function of the program to --per-function as `count name` lines. The
instructions outside the program are counted per shared library, `[libc.so.6]`
and the like: qemu's `-d page` lists the guest's mappings (without names),
and each executable mapping is named by the size of the executable segment
of one of the --library files; an unmatched one is `[outside]`.
"""

import argparse
import bisect
import os
import re
import struct
import subprocess
import sys
import tempfile

PAGE = 4096
MAPPING = re.compile(r"^([0-9a-f]{16})-([0-9a-f]{16}) [0-9a-f]{16} r-x")


def executable_span(path):
    """The page-rounded size of the executable segment of a 64-bit ELF file
    (the size qemu maps it with), or None."""
    with open(path, "rb") as f:
        header = f.read(64)
        if header[:4] != b"\x7fELF" or header[4] != 2:
            return None
        phoff, = struct.unpack_from("<Q", header, 32)
        phentsize, phnum = struct.unpack_from("<HH", header, 54)
        f.seek(phoff)
        table = f.read(phentsize * phnum)
    for i in range(phnum):
        kind, flags, _, vaddr, _, _, memsz, _ = struct.unpack_from("<IIQQQQQQ", table, i * phentsize)
        if kind == 1 and flags & 1:  # PT_LOAD, executable
            start = vaddr - vaddr % PAGE
            end = vaddr + memsz
            return (end - start + PAGE - 1) // PAGE * PAGE
    return None


def read_symbols(path):
    addresses = []
    names = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            parts = line.split()
            if len(parts) != 3 or parts[1] not in "tTwW":
                continue
            addresses.append(int(parts[0], 16))
            names.append(parts[2])
    return addresses, names


def count(log, per_instruction, mappings):
    """Reads the log; returns the total and, when asked, the executions of
    each block and the addresses of its instructions. Executable mappings
    go into mappings (start: end)."""
    sizes = {}
    runs = {}
    addresses = {}
    total = 0
    block = None
    for line in log:
        if per_instruction and line[:1] in "0123456789abcdef" and not line.startswith("0x"):
            m = MAPPING.match(line)
            if m:
                mappings[int(m.group(1), 16)] = int(m.group(2), 16)
            continue
        if line.startswith("Trace "):
            # Trace 0: 0xHOST [FLAGS/PC/FLAGS/CFLAGS] [symbol]
            start = line.index("[")
            pc = int(line[start + 1 :].split("/", 2)[1], 16)
            size = sizes.get(pc)
            if size is None:
                raise SystemExit(f"qemu_count: block at {pc:#x} ran before it was listed")
            total += size
            if per_instruction:
                runs[pc] = runs.get(pc, 0) + 1
        elif line.startswith("IN:"):
            # A block translated again starts its listing afresh.
            block = None
        elif line.startswith("0x"):
            colon = line.find(":")
            if colon < 0:
                continue
            address = int(line[:colon], 16)
            if block is None:
                block = address
                sizes[block] = 0
                addresses[block] = []
            sizes[block] += 1
            if per_instruction:
                addresses[block].append(address)
    return total, runs, addresses


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--symbols")
    parser.add_argument("--per-function")
    parser.add_argument("--library", action="append", default=[])
    parser.add_argument("qemu", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    qemu = args.qemu[1:] if args.qemu and args.qemu[0] == "--" else args.qemu
    per_instruction = args.symbols is not None and args.per_function is not None
    with tempfile.TemporaryDirectory() as work:
        fifo = os.path.join(work, "log")
        os.mkfifo(fifo)
        flags = "in_asm,exec,nochain,page" if per_instruction else "in_asm,exec,nochain"
        command = [qemu[0], "-d", flags, "-D", fifo] + qemu[1:]
        child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(fifo, encoding="ascii", errors="replace", buffering=1 << 20) as log:
            mappings = {}
            total, runs, block_addresses = count(log, per_instruction, mappings)
        status = child.wait()
    if status != 0:
        raise SystemExit(f"qemu_count: {' '.join(qemu)} exited with {status}")
    print(total)
    if per_instruction:
        addresses, names = read_symbols(args.symbols)
        end = addresses[-1] + 0x100000 if addresses else 0
        by_span = {}
        for path in args.library:
            span = executable_span(path)
            if span is not None:
                by_span.setdefault(span, "[" + os.path.basename(path) + "]")
        starts = sorted(mappings)
        functions = {}
        for pc, n in runs.items():
            for address in block_addresses[pc]:
                if addresses and addresses[0] <= address < end:
                    name = names[bisect.bisect_right(addresses, address) - 1]
                else:
                    at = bisect.bisect_right(starts, address) - 1
                    name = "[outside]"
                    if at >= 0 and address < mappings[starts[at]]:
                        name = by_span.get(mappings[starts[at]] - starts[at], "[outside]")
                functions[name] = functions.get(name, 0) + n
        with open(args.per_function, "w", encoding="utf-8") as out:
            for name, n in sorted(functions.items(), key=lambda item: (-item[1], item[0])):
                out.write(f"{n} {name}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
