# Benchmarks of the documents module.
