#pragma once

// Times every block of every mode under parameter changes, mode switches, presets and
// state restores from another thread, and prints the median, the 99.9th percentile and
// the worst block per mode beside a plain copy of the same blocks.
void printWorstBlocks (int blockSize, int blocks);
