# shellcheck shell=bash
# The medians the bench scripts print, sourced by them:
#
#   median    the median of the numbers on standard input, one a line
#   medians   lines "KEY... VALUE" in, one line "KEY... MEDIAN LOW HIGH" out
#             per key (every field but the last), in key order; LOW..HIGH is
#             the middle half of the key's values
#
# With an even count the median is the mean of the two middle values.

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

medians() {
  awk '{ value = $NF; $NF = ""; sub(/ $/, ""); print $0 "\t" value }' |
    sort -t "$(printf '\t')" -k1,1 -k2,2g |
    awk -F '\t' '
      function flush(   c) {
        c = n
        if (c) print key, (c % 2 ? v[(c + 1) / 2] : (v[c / 2] + v[c / 2 + 1]) / 2), v[int(c / 4) + 1], v[int((3 * c + 3) / 4)]
        n = 0
      }
      $1 != key { flush(); key = $1 }
      { v[++n] = $2 }
      END { flush() }'
}
