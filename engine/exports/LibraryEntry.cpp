// Process entry of libskneng.so: the loader's constructor and destructor stand in for the
// attach and detach notifications. This file is compiled into the shared library only.
