# Load time against entries, plug-in and bare parse, log-log; data from peec_bench --data.
#   gnuplot -e "data='load.dat'; output='load.png'" bench/load.gp
set terminal pngcairo size 900,600 font ",11"
set output output
set logscale xy
set format x "10^{%L}"
set xrange [5000:2000000]
set xlabel "entries in the mapping file"
set ylabel "seconds (fastest of the repetitions)"
set title "First load of a mapping file: through the plug-in's exports, and bare DOM parse"
set key top left
set grid
plot data using 1:3 with linespoints lw 2 pt 7 lc 1 title "plug-in, products", \
     data using 1:2 with linespoints lw 1 pt 6 lc 1 dt 2 title "bare parse, products", \
     data using 1:5 with linespoints lw 2 pt 5 lc 2 title "plug-in, events", \
     data using 1:4 with linespoints lw 1 pt 4 lc 2 dt 2 title "bare parse, events", \
     data using 1:7 with linespoints lw 2 pt 9 lc 3 title "plug-in, eecs", \
     data using 1:6 with linespoints lw 1 pt 8 lc 3 dt 2 title "bare parse, eecs"
