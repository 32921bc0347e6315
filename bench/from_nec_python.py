#!/usr/bin/env python3
"""The plain script a user would write instead of `lobeview --from-nec OUT --all-frequencies`: read the
radiation-pattern tables of every frequency of nec2c's output and write one plot file per frequency,
BASE_<kHz>kHz.plt, as lobeview writes them: the first comment as the title, "Free space" or "Over ground", the
frequency, the azimuth cut (phi 0..180 in 2 degree steps at theta 90) and, where the tables hold it, the elevation
cut through phi 0 (theta 90 up to 0 at phi 0, then down to 90 at phi 180), with CR LF line ends. Plain files, as
such a script writes them (no sync). Standard library only.

    from_nec_python.py NEC_OUTPUT BASE"""
import sys


def solutions(path):
    """(title, environment line, frequency in MHz, {(theta, phi): total gain as printed}) for each frequency."""
    title, ground, frequency, gains, reading, comment_next = '', 'Free space', None, {}, False, False
    with open(path, encoding='latin-1') as f:
        for line in f:
            if comment_next:
                title, comment_next = line.strip(), False
            elif '---- COMMENTS ----' in line and not title:
                comment_next = True
            elif 'FREQUENCY :' in line:
                if gains:
                    yield title, ground, frequency, gains
                frequency, gains, reading = float(line.split(':')[1].split()[0]), {}, False
            elif 'GROUND' in line and 'ANTENNA ENVIRONMENT' not in line and 'FREE SPACE' not in line:
                ground = 'Over ground'
            elif 'DEGREES   DEGREES' in line:
                reading = True
            elif reading:
                fields = line.split()
                try:
                    gains.setdefault((round(float(fields[0]) * 100), round(float(fields[1]) * 100) % 36000),
                                     fields[4])
                    float(fields[4])
                except (IndexError, ValueError):
                    reading = False
    if gains:
        yield title, ground, frequency, gains


def main():
    path, base = sys.argv[1], sys.argv[2]
    for title, ground, mhz, gains in solutions(path):
        azimuth = [gains.get((9000, phi)) for phi in range(0, 18001, 200)]
        if None in azimuth:
            print(f'{path} at {mhz:.3f} MHz: no azimuth cut', file=sys.stderr)
            continue
        lines = [title, ground, f'{mhz:.3f} MHz', 'Azimuth, elev 0 deg'] + azimuth
        elevation = [gains.get((9000 - e, 0)) for e in range(0, 9001, 200)] + \
            [gains.get((e - 9000, 18000)) for e in range(9200, 18001, 200)]
        if None not in elevation:
            lines += ['Elevation, az 0 deg'] + elevation
        khz = f'{mhz * 1000:.3f}'.rstrip('0').rstrip('.')
        with open(f'{base}_{khz}kHz.plt', 'w', newline='') as out:
            out.write('\r\n'.join(lines) + '\r\n')


main()
