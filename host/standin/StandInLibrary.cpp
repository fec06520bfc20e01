// keeps the stand-in library non-empty
