// The C++ runtime alone: a C++20 program built and linked like chvoxctl
// (libstdc++ with libm and libgcc_s, the same flags) that does nothing, so it
// costs what loading and starting those libraries costs and no more.
int main() { return 0; }
