# First load through the plug-in as a ratio to the bare parse of the same bytes, against entries;
# data from peec_bench --data (fastest of the repetitions of each).
#   gnuplot -e "data='load.dat'; output='ratio.png'" bench/ratio.gp
set terminal pngcairo size 900,600 font ",11"
set output output
set logscale x
set format x "10^{%L}"
set xrange [5000:2000000]
set yrange [0.9:1.3]
set xlabel "entries in the mapping file"
set ylabel "first load / bare DOM parse"
set title "First load of a mapping file through the plug-in's exports, against the bare parse"
set key top right
set grid
plot 1.10 with lines lw 1 lc rgb "#999999" dt 2 title "target 1.10", \
     data using 1:($3/$2) with linespoints lw 2 pt 7 lc 1 title "products", \
     data using 1:($5/$4) with linespoints lw 2 pt 5 lc 2 title "events", \
     data using 1:($7/$6) with linespoints lw 2 pt 9 lc 3 title "eecs"
