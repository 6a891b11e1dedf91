/* A process and nothing more: started, its C library loaded, ended. The floor
 * of every program's start-up on this machine. */
int main(void) { return 0; }
