#!/usr/bin/env python3
"""The plain script a user would write instead of `lobeview --report` on nec2c output: read the radiation-pattern
tables of every frequency, take the azimuth cut (phi 0..180 at the first theta of the table) and print its peak
(dBi), its direction and the front-to-back; one line per frequency. Standard library only."""
import sys

def tables(path):
    """(frequency in MHz, [(theta, phi, total gain dB), ...]) for each solution, as nec2c prints them."""
    frequency, rows, reading = None, [], False
    with open(path, encoding='latin-1') as f:
        for line in f:
            if 'FREQUENCY :' in line:
                if rows:
                    yield frequency, rows
                frequency, rows, reading = float(line.split(':')[1].split()[0]), [], False
            elif 'DEGREES   DEGREES' in line:
                reading = True
            elif reading:
                fields = line.split()
                try:
                    rows.append((float(fields[0]), float(fields[1]), float(fields[4])))
                except (IndexError, ValueError):
                    reading = False
    if rows:
        yield frequency, rows

for path in sys.argv[1:]:
    for mhz, rows in tables(path):
        theta = rows[0][0]
        cut = {phi: gain for t, phi, gain in rows if t == theta and 0.0 <= phi <= 180.0}
        peak_phi = max(cut, key=lambda phi: cut[phi])
        print(f'{path}\t{mhz:.4f}\t{cut[peak_phi]:.2f}\t{peak_phi:.2f}\t{cut[0.0] - cut[180.0]:.2f}')
