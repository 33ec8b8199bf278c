; A trivial page-flip loop for the DOS emulator comparison: mode 13h, then forever (until
; Esc) wait for the start of vertical retrace, move the CRTC start address between two
; pages and touch one pixel. Assemble: nasm -f bin -o FLIP.COM flip.asm
        org 100h
        mov ax, 0013h
        int 10h
        mov ax, 0A000h
        mov es, ax
        xor bx, bx                      ; the page shown next: 0 or 8000 (word address 16000 / 2)
frame:
        mov dx, 03DAh
.inRetrace:                             ; let a retrace in progress end first
        in al, dx
        test al, 08h
        jnz .inRetrace
.waitRetrace:
        in al, dx
        test al, 08h
        jz .waitRetrace
        xor bx, 8000
        mov dx, 03D4h
        mov al, 0Ch
        mov ah, bh
        out dx, ax
        mov al, 0Dh
        mov ah, bl
        out dx, ax
        inc byte [es:bx]
        in al, 60h
        cmp al, 01h                     ; Esc pressed
        jne frame
        mov ax, 0003h
        int 10h
        mov ax, 4C00h
        int 21h
