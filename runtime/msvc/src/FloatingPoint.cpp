// The compiler references _fltused from every object that uses floating point; MSVC's runtime
// defines it so that such objects link. Its value is the one Microsoft's runtime gives it.
extern "C" int _fltused = 0x9875;
