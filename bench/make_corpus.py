#!/usr/bin/env python3
"""Writes N plot files into DIR for the batch benchmarks: the examples' headers with every gain moved by a random
amount of up to 1 dB (two decimals, as nec2c-made files hold them), so that every file has figures of its own.

    make_corpus.py EXAMPLES_DIR DIR N"""
import os
import random
import sys

examples, target, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
sources = sorted(f for f in os.listdir(examples) if f.endswith('.plt'))
texts = [open(os.path.join(examples, f), 'rb').read().split(b'\r\n') for f in sources]
rng = random.Random(17)
os.makedirs(target, exist_ok=True)
for n in range(count):
    lines = list(texts[n % len(texts)])
    for i, line in enumerate(lines):
        try:
            value = float(line)
        except ValueError:
            continue
        lines[i] = b'%.2f' % (value + rng.uniform(-1.0, 1.0))
    with open(os.path.join(target, 'p%05d.plt' % n), 'wb') as f:
        f.write(b'\r\n'.join(lines))
