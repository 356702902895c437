// Preloaded into a test process: records every attempt to start a program (the exec family,
// posix_spawn, fork, system, popen) while the test has armed it, then lets the call go on. Lines go
// to the file named by TAVIX_NOEXEC_LOG, so a start in a child process is recorded too.
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::atomic<bool> g_armed{false};
std::atomic<int> g_count{0};

void note(const char* call, const char* what)
{
    if (!g_armed)
        return;
    ++g_count;
    const char* log = getenv("TAVIX_NOEXEC_LOG");
    if (!log)
        return;
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char line[512];
    const int n = snprintf(line, sizeof line, "%s %s\n", call, what ? what : "");
    if (n > 0)
        (void)!write(fd, line, size_t(n) < sizeof line ? size_t(n) : sizeof line - 1);
    close(fd);
}

template <class F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The variadic exec calls' arguments up to the terminating null (and execle's environment after it).
std::vector<char*> collect(const char* first, va_list ap, char*** envp)
{
    std::vector<char*> args{const_cast<char*>(first)};
    while (char* a = va_arg(ap, char*))
        args.push_back(a);
    args.push_back(nullptr);
    if (envp)
        *envp = va_arg(ap, char**);
    return args;
}

}  // namespace

extern "C" {

void tavix_noexec_arm(int on) { g_armed = on != 0; }
int tavix_noexec_count() { return g_count; }

int execve(const char* path, char* const argv[], char* const envp[])
{
    note("execve", path);
    return next<int (*)(const char*, char* const[], char* const[])>("execve")(path, argv, envp);
}
int execv(const char* path, char* const argv[])
{
    note("execv", path);
    return next<int (*)(const char*, char* const[])>("execv")(path, argv);
}
int execvp(const char* file, char* const argv[])
{
    note("execvp", file);
    return next<int (*)(const char*, char* const[])>("execvp")(file, argv);
}
int execvpe(const char* file, char* const argv[], char* const envp[])
{
    note("execvpe", file);
    return next<int (*)(const char*, char* const[], char* const[])>("execvpe")(file, argv, envp);
}
int fexecve(int fd, char* const argv[], char* const envp[])
{
    note("fexecve", "");
    return next<int (*)(int, char* const[], char* const[])>("fexecve")(fd, argv, envp);
}
int execl(const char* path, const char* arg, ...)
{
    va_list ap;
    va_start(ap, arg);
    std::vector<char*> args = collect(arg, ap, nullptr);
    va_end(ap);
    return execv(path, args.data());
}
int execlp(const char* file, const char* arg, ...)
{
    va_list ap;
    va_start(ap, arg);
    std::vector<char*> args = collect(arg, ap, nullptr);
    va_end(ap);
    return execvp(file, args.data());
}
int execle(const char* path, const char* arg, ...)
{
    va_list ap;
    va_start(ap, arg);
    char** envp = nullptr;
    std::vector<char*> args = collect(arg, ap, &envp);
    va_end(ap);
    return execve(path, args.data(), envp);
}
int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attr, char* const argv[], char* const envp[])
{
    note("posix_spawn", path);
    return next<decltype(&posix_spawn)>("posix_spawn")(pid, path, actions, attr, argv, envp);
}
int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attr, char* const argv[], char* const envp[])
{
    note("posix_spawnp", file);
    return next<decltype(&posix_spawnp)>("posix_spawnp")(pid, file, actions, attr, argv, envp);
}
pid_t fork()
{
    note("fork", "");
    return next<pid_t (*)()>("fork")();
}
pid_t vfork()
{
    note("vfork", "");
    return next<pid_t (*)()>("fork")();  // a recorded vfork runs as a fork: the shim's frame must survive
}
int system(const char* command)
{
    note("system", command);
    return next<int (*)(const char*)>("system")(command);
}
FILE* popen(const char* command, const char* type)
{
    note("popen", command);
    return next<FILE* (*)(const char*, const char*)>("popen")(command, type);
}

}  // extern "C"
