// Stands in for the sources of a library target whose folders hold none yet, so that the
// target still builds and can be linked.
