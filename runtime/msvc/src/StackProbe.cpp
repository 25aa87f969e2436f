// __chkstk, which the compiler calls before it moves the stack pointer by a page or more: it
// touches each page from the current one down to the new stack pointer (the size is in rax),
// in order, so that Windows' guard page grows the stack one page at a time. Only r10, r11 and
// the flags may change.
__asm__(".text\n"
        ".globl __chkstk\n"
        "__chkstk:\n"
        "    subq $16, %rsp\n"
        "    movq %r10, (%rsp)\n"
        "    movq %r11, 8(%rsp)\n"
        "    leaq 24(%rsp), %r10\n" // the caller's stack pointer before its call
        "    xorq %r11, %r11\n"
        "    subq %rax, %r10\n"
        "    cmovbq %r11, %r10\n" // a size beyond the address space probes down to 0
        "    movq %gs:16, %r11\n" // the thread's stack limit
        "    cmpq %r11, %r10\n"
        "    jae 2f\n"
        "    andw $0xf000, %r10w\n"
        "1:\n"
        "    leaq -4096(%r11), %r11\n"
        "    movb $0, (%r11)\n"
        "    cmpq %r11, %r10\n"
        "    jne 1b\n"
        "2:\n"
        "    movq (%rsp), %r10\n"
        "    movq 8(%rsp), %r11\n"
        "    addq $16, %rsp\n"
        "    ret\n");
