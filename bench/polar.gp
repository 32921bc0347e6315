# The azimuth cut of a plot file drawn by gnuplot as lobeview draws it: a 720 x 348 monochrome PNG, polar, the
# logarithmic radius 10^(dB/40) relative to the cut's peak (never below -100 dB), clockwise from the top, the
# right half from the 91 samples (0 to 180 degrees, 2 degrees apart) and the left half as their mirror image, with
# rings at 0, -10, -20, -30 and -40 dB and spokes every 30 degrees. It is the yardstick of bench/run.
#
#   gnuplot -c bench/polar.gp FILE.plt OUT.png
plotFile = ARG1
set terminal png size 720,348 background "#000000"
set output ARG2

# Four header lines, then the 91 azimuth gains in dBi.
stats plotFile skip 4 every ::0::90 using 1 nooutput
peakDb = STATS_max
radius(dBi) = 10 ** ((dBi - peakDb < -100 ? -100 : dBi - peakDb) / 40.0)

set polar
set angles degrees
set theta top clockwise
set size ratio -1
set rrange [0:1]
set xrange [-1:1]
set yrange [-1:1]
unset border
unset xtics
unset ytics
unset key
set margins 0, 0, 0, 0
set rtics axis scale 0 ("0" 1, "-10" radius(peakDb - 10), "-20" radius(peakDb - 20), "-30" radius(peakDb - 30), \
                        "-40" radius(peakDb - 40)) format "" textcolor rgb "#ffffff"
set ttics 0, 30
set grid polar 30 r lc rgb "#ffffff" dt 3
set label 1 "Azimuth pattern, dB below the peak" at screen 0.005, screen 0.96 textcolor rgb "#ffffff"

plot plotFile skip 4 every ::0::90 using (2 * $0):(radius($1)) with lines lc rgb "#ffffff", \
     plotFile skip 4 every ::0::90 using (-2 * $0):(radius($1)) with lines lc rgb "#ffffff"
