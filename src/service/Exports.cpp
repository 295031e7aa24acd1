// The exported C entry points of the service library (filled in by the service layer).
