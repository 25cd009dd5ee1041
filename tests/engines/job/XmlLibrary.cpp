// The XML libraries the job engine needs: the job wrapper only loads them, so
// the stand-ins are empty libraries under their file names.
