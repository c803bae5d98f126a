// The program that compiles the headers the test programs share (tests/CMakeLists.txt); it
// does nothing itself.
int main() { return 0; }
