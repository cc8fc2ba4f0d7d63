# Google Benchmark's CSV as rows of the bench table: keys per second where the
# benchmark counts keys, else the time of one run.
BEGIN { FS = "," }
/^name,/ { for (i = 1; i <= NF; i++) col[$i] = i; next }
/^"/ {
  name = $col["name"]; gsub(/"/, "", name)
  items = $col["items_per_second"]
  label = $col["label"]; gsub(/"/, "", label)
  if (label ~ / keys$/) {  # a run of that many keys: the CPU each took
    unit = $col["time_unit"]; gsub(/"/, "", unit)
    t = $col["cpu_time"] / (label + 0); if (unit == "ns") { t /= 1000; unit = "us" }
    if (unit == "ms") { t *= 1000; unit = "us" }
    printf "| %-44s | %10.2f | %-6s |\n", "in-process: CPU per key, " name, t, unit
    next
  }
  if (label ~ / history bytes$/)
    printf "| %-44s | %10.0f | %-6s |\n", "in-process: undo history after typing", label + 0, "bytes"
  if (items != "") printf "| %-44s | %10.0f | %-6s |\n", "in-process: " name, items, "keys/s"
  else {
    unit = $col["time_unit"]; gsub(/"/, "", unit)
    t = $col["real_time"]; if (unit == "ns") { t /= 1000; unit = "us" }
    printf "| %-44s | %10.2f | %-6s |\n", "in-process: " name, t, unit
  }
}
