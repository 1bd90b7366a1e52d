# How far the ends of the simplex fits (curve options 3, 7 and 8) lie from the least-squares
# fits of the same curves, and how often rounding decides the end, over every series of
# every ring-width file of a folder (read and gap-filled as kalder reads them, by
# bench_simplex_fits).
#
# The least-squares reference is R's nls (algorithm "port", the age offset c held at 0 or
# above as the simplex holds it), started from the simplex's end and from the start values
# of the option; the lowest sum of squares found, or the simplex's own when that is lower,
# is the minimum. Fits that the program turns into a line (an option-3 rate that is not
# negative, a curve that goes negative) are left out.
#
# Rounding: for options 7 and 8 each start value is moved one unit in its last place, down
# and up; a series whose end then moves its sum of squares by more than 2% has its end
# decided by the rounding.
#
# Usage: Rscript bench/simplex_least_squares.R [DRIVER] [FOLDER]
#   (defaults: build/bench_simplex_fits, ../shared/data/rwl; build the driver first:
#    cmake --build build --target bench_simplex_fits). Takes a few minutes.

args <- commandArgs(trailingOnly = TRUE)
driver <- if (length(args) >= 1) args[1] else "build/bench_simplex_fits"
folder <- if (length(args) >= 2) args[2] else "../shared/data/rwl"

curves <- list(
  "3" = y ~ a * exp(b * t) + k,
  "7" = y ~ a * (t + c)^d * exp(b * (t + c)) + k,
  "8" = y ~ a * (t + c) * exp(b * (t + c)) + k)
# The simplex's parameters in each model's order.
names_of <- list("3" = c("a", "b", "k"), "7" = c("a", "d", "b", "c", "k"),
                 "8" = c("a", "b", "c", "k"))

# The start values of the option, from the same regressions as the program's.
regression_start <- function(option, y) {
  t <- seq_along(y)
  ok <- y > 0
  if (option == "3") return(c(a = mean(y), b = -0.01, k = 0))
  if (option == "7") {
    r <- coef(lm(log(y[ok]) ~ log(t[ok]) + t[ok]))
    return(c(a = exp(r[[1]]), d = r[[2]], b = r[[3]], c = 0, k = 0))
  }
  r <- coef(lm(I(log(y[ok]) - log(t[ok])) ~ t[ok]))
  c(a = exp(r[[1]]), b = r[[2]], c = 0, k = 0)
}

least_squares <- function(option, y, starts) {
  data <- data.frame(t = seq_along(y), y = y)
  best <- Inf
  for (s in starts) {
    lower <- rep(-Inf, length(s))
    names(lower) <- names(s)
    if ("c" %in% names(s)) lower["c"] <- 0
    fit <- tryCatch(nls(curves[[option]], data, start = as.list(s), algorithm = "port",
                        lower = lower, control = nls.control(maxiter = 1000, warnOnly = TRUE)),
                    error = function(e) NULL)
    if (!is.null(fit)) {
      ss <- sum(residuals(fit)^2)
      if (is.finite(ss)) best <- min(best, ss)
    }
  }
  best
}

rows <- list()
for (path in sort(Sys.glob(file.path(folder, "*.rwl")))) {
  lines <- system2(driver, path, stdout = TRUE)
  codes <- list()
  for (line in lines) {
    w <- strsplit(line, " ")[[1]]
    if (w[1] == "series") {
      id <- w[2]
      y <- as.numeric(w[-(1:3)])
    } else if (w[1] == "fit") {
      codes[[w[2]]] <- w[3]
    } else if (w[1] == "end" && codes[[w[2]]] == w[2]) {
      option <- w[2]
      v <- as.numeric(w[-(1:2)])
      k <- length(names_of[[option]])
      own <- v[1]
      end <- setNames(v[2:(1 + k)], names_of[[option]])
      nudged <- v[-(1:6)]
      minimum <- min(own, least_squares(option, y, list(end, regression_start(option, y))))
      moved <- if (length(nudged) > 0) max(pmax(nudged / own, own / nudged)) else NA
      rows[[length(rows) + 1]] <- data.frame(file = basename(path), id = id, option = option,
                                             own = own, minimum = minimum, moved = moved)
    }
  }
}
r <- do.call(rbind, rows)
r$above <- r$own / r$minimum
for (option in c("3", "7", "8")) {
  s <- r[r$option == option, ]
  cat(sprintf(paste("option %s: %d fits; sum of squares above the least-squares minimum:",
                    "median %.1f%%, 90th percentile %.1f%%, largest %.2f times; above by more",
                    "than 2%%: %d\n"),
              option, nrow(s), 100 * (median(s$above) - 1),
              100 * (quantile(s$above, 0.9, names = FALSE) - 1), max(s$above),
              sum(s$above > 1.02)))
  if (option != "3") {
    cat(sprintf(paste("  a start value moved one unit in its last place moves the end by more",
                      "than 2%% in %d of %d series (%.1f%%), by up to %.2f times\n"),
                sum(s$moved > 1.02), nrow(s), 100 * mean(s$moved > 1.02), max(s$moved)))
  }
  worst <- s[which.max(s$above), ]
  cat(sprintf("  farthest: %s %s, %.7g against %.7g\n", worst$file, worst$id, worst$own,
              worst$minimum))
}
