// The run driver: banner, command line, walk, closing lines.
#ifndef BRINDLE_BRINDLE_RUN_H_
#define BRINDLE_BRINDLE_RUN_H_

namespace brindle {

// The whole run; returns the process's exit status.
int Run(int argc, char** argv);

}  // namespace brindle

#endif  // BRINDLE_BRINDLE_RUN_H_
