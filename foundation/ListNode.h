#pragma once

// The link record of a doubly linked list. The owner links nodes itself (the
// tail's next, the new node's previous) and owns the items they carry.
struct ListNode {
    void* item;
    ListNode* next = nullptr;
    ListNode* previous = nullptr;

    explicit ListNode(void* carried) : item(carried) {}
};
