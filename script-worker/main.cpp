// Runs the scripts of one send at a time for the process that started it, reading jobs on
// standard input and answering on standard output, until standard input closes.
#include <TrevixKit/execution/ScriptWorker.h>

#include <cstdlib>
#include <unistd.h>

int main()
{
    // _Exit: the engine's threads and the job reader may still be running; nothing needs
    // tearing down, and a job's leftovers are the operating system's to free.
    std::_Exit(TrevixKit::ScriptWorker::serve(STDIN_FILENO, STDOUT_FILENO));
}
