# Benchmarks of the service module.
